#pragma once
// Runs a piece of play in a child process that is killed (SIGKILL, no clean-up of any
// kind) right after its store's k-th write to the file, to see what a kill between two
// writes leaves behind. A header only, on ChildProcess: it needs the engine's store,
// which the support library does not link.
#include <signal.h>

#include <functional>

#include "engine/Store.h"
#include "support/ChildProcess.h"

namespace riverpop::support {

class KillAtWrite {
  public:
    enum class End { Killed, Finished, Failed };

    // The body calls arm() on the store whose writes are counted, once that store is open.
    // Killed: the child died at write k; Finished: it ended with fewer writes; Failed:
    // anything else (a crash, a failed check in the body: it returns false).
    static End run(int k, const std::function<bool(KillAtWrite&)>& body) {
        ChildProcess child([&](ChildProcess::Reporter&) {
            KillAtWrite killer(k);
            return body(killer) ? 0 : 3;
        });
        if (!child.started()) return End::Failed;
        const ChildProcess::Ending end = child.wait();
        if (end.killedBy(SIGKILL)) return End::Killed;
        if (end.exitedWith(0)) return End::Finished;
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

}  // namespace riverpop::support
