#pragma once
// Runs a piece of play in a child process that is killed (SIGKILL, no clean-up of any
// kind) right after its store's k-th write to the file, to see what a kill between two
// writes leaves behind.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "engine/Store.h"

namespace testutil {

class KillAtWrite {
  public:
    enum class End { Killed, Finished, Failed };

    // The body calls arm() on the store whose writes are counted, once that store is open.
    // Killed: the child died at write k; Finished: it ended with fewer writes; Failed:
    // anything else (a crash, a failed check in the body: it returns false).
    static End run(int k, const std::function<bool(KillAtWrite&)>& body) {
        pid_t pid = ::fork();
        if (pid < 0) return End::Failed;
        if (pid == 0) {
            KillAtWrite killer(k);
            ::_exit(body(killer) ? 0 : 3);
        }
        int status = 0;
        if (::waitpid(pid, &status, 0) != pid) return End::Failed;
        if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return End::Killed;
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return End::Finished;
        return End::Failed;
    }

    void arm(eng::Store& store) {
        store.setWriteHook([this] {
            if (++writes_ == k_) ::raise(SIGKILL);
        });
    }

  private:
    explicit KillAtWrite(int k) : k_(k) {}
    int k_;
    int writes_ = 0;
};

}  // namespace testutil
