#pragma once
// The one seedable random source. Integer draws are from [min, max), float draws from
// [min, max]. The generator is our own (xoshiro256**), so a seed replays the same way on
// every platform and standard library.
#include <cstdint>
#include <string_view>

namespace eng {

class Random {
  public:
    explicit Random(uint64_t seed = 1) { setSeed(seed); }
    void setSeed(uint64_t seed);
    uint64_t seed() const { return seed_; }

    uint64_t next();
    // Uniform in [min, max); returns min when the range is empty.
    int range(int min, int max);
    // Uniform in [min, max], both ends included.
    float range(float min, float max);
    float value() { return range(0.0f, 1.0f); }

    // An independent stream derived from this source's seed and a name, for draws whose
    // order must not depend on unrelated draws (such as the display's frame rate).
    Random stream(std::string_view name) const;

  private:
    uint64_t seed_ = 1;
    uint64_t s_[4]{};
};

}  // namespace eng
