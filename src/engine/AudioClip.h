#pragma once
// A sound as mono float samples in [-1, 1]. A clip can also be made later: its samples
// are filled the first time it is prepared, so a run that never plays it never pays.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace eng {

struct AudioClip {
    std::string name;
    int sampleRate = 44100;
    // Of a clip made later, read only after prepare().
    mutable std::vector<float> samples;

    // A clip whose samples `make` gives on first need (on any thread; others wait).
    static std::shared_ptr<AudioClip> deferred(std::string name, int sampleRate,
                                               std::function<std::vector<float>()> make) {
        auto c = std::make_shared<AudioClip>();
        c->name = std::move(name);
        c->sampleRate = sampleRate;
        c->maker_ = std::make_shared<Maker>();
        c->maker_->make = std::move(make);
        return c;
    }
    // Makes the samples if they are still to be made; a plain clip has them already.
    void prepare() const {
        if (!maker_) return;
        std::call_once(maker_->once, [this] {
            samples = maker_->make();
            maker_->make = nullptr;
            maker_->done.store(true, std::memory_order_release);
        });
    }
    bool prepared() const { return !maker_ || maker_->done.load(std::memory_order_acquire); }
    float duration() const {
        prepare();
        return sampleRate > 0 ? static_cast<float>(samples.size()) / sampleRate : 0.0f;
    }

  private:
    struct Maker {
        std::once_flag once;
        std::function<std::vector<float>()> make;
        std::atomic<bool> done{false};
    };
    std::shared_ptr<Maker> maker_;
};

}  // namespace eng
