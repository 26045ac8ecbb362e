#include "engine/MainLoop.h"

#include <memory>
#include <utility>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace eng {

#ifdef __EMSCRIPTEN__

namespace {

struct Loop {
    std::function<bool()> frame;
    std::function<void()> atEnd;
};

void browserFrame(void* arg) {
    auto* loop = static_cast<Loop*>(arg);
    if (loop->frame()) return;
    emscripten_cancel_main_loop();
    std::unique_ptr<Loop> owned(loop);
    if (owned->atEnd) owned->atEnd();
}

// The page's lasting storage is written asynchronously: one copy at a time, and another
// after it when the store changed meanwhile (pre.js holds the state).
EM_JS(void, riverpop_persist, (), { Module.riverpopPersist(); });

}  // namespace

void runMainLoop(std::function<bool()> frame, std::function<void()> atEnd) {
    auto* loop = new Loop{std::move(frame), std::move(atEnd)};
    // Zero: at the browser's display rate. Not simulating an endless loop: this returns,
    // and main() with it, while the runtime stays for the frame callback.
    emscripten_set_main_loop_arg(browserFrame, loop, 0, 0);
}

bool programCanQuit() { return false; }

void persistDataFolder(uint64_t changes, uint64_t& copiedChanges) {
    if (changes == copiedChanges) return;
    copiedChanges = changes;
    riverpop_persist();
}

#else

void runMainLoop(std::function<bool()> frame, std::function<void()> atEnd) {
    while (frame()) {
    }
    if (atEnd) atEnd();
}

bool programCanQuit() { return true; }

void persistDataFolder(uint64_t, uint64_t&) {}

#endif

}  // namespace eng
