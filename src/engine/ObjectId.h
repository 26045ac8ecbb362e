#pragma once
#include <cstdint>
#include <functional>

namespace eng {

// Handle to a scene object: a slot index and the slot's generation. Generation 0 is never
// handed out, so a zero handle is the empty one.
struct ObjectId {
    uint32_t index = 0;
    uint32_t generation = 0;
    constexpr bool empty() const { return generation == 0; }
    constexpr bool operator==(const ObjectId&) const = default;
};

}  // namespace eng

template <>
struct std::hash<eng::ObjectId> {
    size_t operator()(const eng::ObjectId& id) const noexcept {
        // Both halves count where size_t has 32 bits (the browser) too.
        return std::hash<uint64_t>{}(static_cast<uint64_t>(id.generation) << 32 ^ id.index);
    }
};
