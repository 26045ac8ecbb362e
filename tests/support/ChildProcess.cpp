/*
 * Forks a child around a pipe: the child writes raw values through its Reporter, and the parent
 * reads them back in the same order and collects the exit status. Each side closes the end it does
 * not use; if the parent kept the write end, its reads would never see the end of the pipe.
 */
#include "support/ChildProcess.h"

#include <errno.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace riverpop::support {

bool ChildProcess::Reporter::sendBytes(const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd_, p, size);
        // A signal can interrupt the call before any byte moves; that is a retry, not a failure.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

std::string ChildProcess::Ending::text() const {
    if (exited) return "exit " + std::to_string(code);
    if (signal) return "signal " + std::to_string(signal);
    return "not ended";
}

ChildProcess::ChildProcess(const std::function<int(Reporter&)>& body) {
    int fds[2];
    // On failure pid_ stays -1, so started() is false and the other methods do nothing.
    if (::pipe(fds) != 0) return;
    pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return;
    }
    if (pid == 0) {
        ::close(fds[0]);
        int code = 100;
        try {
            Reporter reporter(fds[1]);
            code = body(reporter);
        } catch (...) {
            // An exception must not unwind into the parent's copied test code, so it becomes exit
            // code 101.
            code = 101;
        }
        ::_exit(code);
    }
    ::close(fds[1]);
    pid_ = pid;
    fd_ = fds[0];
}

ChildProcess::~ChildProcess() {
    // Killing comes first, since wait() would otherwise block for as long as the child runs.
    if (started() && !reaped_) {
        kill();
        wait();
    }
    if (fd_ >= 0) ::close(fd_);
}

bool ChildProcess::readBytes(void* data, size_t size) {
    if (fd_ < 0) return false;
    char* p = static_cast<char*>(data);
    while (size > 0) {
        ssize_t n = ::read(fd_, p, size);
        if (n < 0 && errno == EINTR) continue;
        // Zero means the pipe has ended; a report cut off partway also gives false, with data
        // partly filled.
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

void ChildProcess::kill() {
    if (started() && !reaped_) ::kill(pid_, SIGKILL);
}

ChildProcess::Ending ChildProcess::wait() {
    if (!started() || reaped_) return ending_;
    int status = 0;
    pid_t got;
    do {
        got = ::waitpid(pid_, &status, 0);
    } while (got < 0 && errno == EINTR);
    // Set even if waitpid failed, so that kill() never signals a process number the system may
    // have reused.
    reaped_ = true;
    if (got != pid_) return ending_;
    if (WIFEXITED(status)) {
        ending_.exited = true;
        ending_.code = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        ending_.signal = WTERMSIG(status);
    }
    return ending_;
}

}  // namespace riverpop::support
