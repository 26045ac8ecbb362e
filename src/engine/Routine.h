#pragma once
// Routines: C++20 coroutines owned by a scene object. Starting one runs it at once up to
// its first wait; the scene resumes it later and destroys its frame when the owner goes.
#include <cstdint>
#include <exception>
#include <utility>

#include "engine/Coroutine.h"

namespace eng {

enum class WaitKind : uint8_t { None, Seconds, NextFrame, EndOfFrame, FixedStep };

class Routine {
  public:
    struct promise_type {
        WaitKind wait = WaitKind::None;
        float seconds = 0;
        bool done = false;
        Routine get_return_object() {
            return Routine(co::coroutine_handle<promise_type>::from_promise(*this));
        }
        co::suspend_never initial_suspend() noexcept { return {}; }
        co::suspend_always final_suspend() noexcept {
            done = true;
            return {};
        }
        void return_void() noexcept {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = co::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { reset(); }

    bool finished() const { return !handle_ || handle_.promise().done; }
    // Hands the frame over to a scheduler; this object then owns nothing.
    Handle release() { return std::exchange(handle_, {}); }

  private:
    void reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

namespace detail {
template <WaitKind K>
struct WaitAwaiter {
    float seconds = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait = K;
        h.promise().seconds = seconds;
    }
    void await_resume() const noexcept {}
};
}  // namespace detail

// co_await waitSeconds(0.5f): resumes on the first frame at least that much scene time later.
inline detail::WaitAwaiter<WaitKind::Seconds> waitSeconds(float s) { return {s}; }
// co_await nextFrame(): resumes in the next frame, after the components' update.
inline detail::WaitAwaiter<WaitKind::NextFrame> nextFrame() { return {}; }
// co_await endOfFrame(): resumes after rendering of this frame (or of the next one when
// already at the end of a frame).
inline detail::WaitAwaiter<WaitKind::EndOfFrame> endOfFrame() { return {}; }
// co_await fixedStep(): resumes after the next physics step.
inline detail::WaitAwaiter<WaitKind::FixedStep> fixedStep() { return {}; }

}  // namespace eng
