#pragma once
// A forked child that runs one function and sends fixed-size reports back through a pipe,
// for tests that kill a process at a chosen moment (or let it end) and then look at what
// it left behind. Checks inside the child cannot reach the test: it reports, or ends with
// an exit code that the parent checks.
#include <sys/types.h>

#include <functional>
#include <string>
#include <type_traits>

namespace riverpop::support {

class ChildProcess {
  public:
    // The child's end of the pipe.
    class Reporter {
      public:
        explicit Reporter(int fd) : fd_(fd) {}
        template <class T>
        bool send(const T& value) {
            static_assert(std::is_trivially_copyable_v<T>);
            return sendBytes(&value, sizeof value);
        }

      private:
        bool sendBytes(const void* data, size_t size);
        int fd_;
    };

    // How the child ended.
    struct Ending {
        bool exited = false;
        int code = -1;   // when it exited
        int signal = 0;  // when a signal ended it
        bool exitedWith(int c) const { return exited && code == c; }
        bool killedBy(int s) const { return !exited && signal == s; }
        std::string text() const;  // "exit 3", "signal 9", for messages
    };

    // Forks. The child runs body and ends with _exit(the value it returns), so nothing of
    // the test process (its files, its test results) is flushed or run a second time.
    explicit ChildProcess(const std::function<int(Reporter&)>& body);
    // A child still running is killed and reaped.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0; }
    // The next whole report; false once the child has closed its end and sent no more.
    template <class T>
    bool read(T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        return readBytes(&value, sizeof value);
    }
    void kill();
    // Waits for the child to end (at most once; later calls return the same ending).
    Ending wait();

  private:
    bool readBytes(void* data, size_t size);

    pid_t pid_ = -1;
    int fd_ = -1;
    bool reaped_ = false;
    Ending ending_;
};

}  // namespace riverpop::support
