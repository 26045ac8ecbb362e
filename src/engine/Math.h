/*
 * Supplies the arithmetic that transforms, input and drawing rest on, passed by value and without
 * shared state. Angles enter and leave in degrees and become radians only around the trigonometric
 * calls. Vector comparison is tolerant while colour comparison is exact, and divisions by a
 * computed length are guarded so that a zero vector does not turn into NaN.
 */
#pragma once
// Small value types shared by the whole engine: vectors, colours, angles.
#include <algorithm>
#include <cmath>

namespace eng {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDegToRad = kPi / 180.0f;
constexpr float kRadToDeg = 180.0f / kPi;

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float px, float py) : x(px), y(py) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    Vec2& operator+=(Vec2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vec2& operator-=(Vec2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    float length() const { return std::sqrt(x * x + y * y); }
    constexpr float sqrLength() const { return x * x + y * y; }
    Vec2 normalized() const {
        float l = length();
        // Vectors of length 1e-5 or less have no usable direction and give zero, so the result is
        // not always of length 1.
        return l > 1e-5f ? Vec2{x / l, y / l} : Vec2{};
    }
    // Equality within the tolerance game code expects (squared distance below 1e-10).
    bool operator==(Vec2 o) const { return (*this - o).sqrLength() < 1e-10f; }
    // The tolerance does not chain: of the points x = 0, 0.000008 and 0.000016, neighbours are
    // equal but the outer two differ.
    bool operator!=(Vec2 o) const { return !(*this == o); }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float px, float py, float pz = 0) : x(px), y(py), z(pz) {}
    // Not explicit, so a Vec2 can be passed where a Vec3 is wanted and lands at z = 0.
    constexpr Vec3(Vec2 v, float pz = 0) : x(v.x), y(v.y), z(pz) {}
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    Vec3& operator+=(Vec3 o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    Vec3& operator-=(Vec3 o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    constexpr Vec2 xy() const { return {x, y}; }
    float length() const { return std::sqrt(x * x + y * y + z * z); }
    constexpr float sqrLength() const { return x * x + y * y + z * z; }
    Vec3 normalized() const {
        float l = length();
        return l > 1e-5f ? Vec3{x / l, y / l, z / l} : Vec3{};
    }
    bool operator==(Vec3 o) const { return (*this - o).sqrLength() < 1e-10f; }
    bool operator!=(Vec3 o) const { return !(*this == o); }
    // Needed as a test of its own: a vector holding NaN compares unequal even to itself.
    bool isNaN() const { return std::isnan(x) || std::isnan(y) || std::isnan(z); }
};

inline float distance(Vec2 a, Vec2 b) { return (a - b).length(); }
inline float distance(Vec3 a, Vec3 b) { return (a - b).length(); }
inline float dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
// Positive when b lies counter-clockwise from a (y up): (1, 0) with (0, 1) gives 1.
inline float cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
// t is not limited, so it can overshoot: lerp(0, 10, 1.5) is 15.
inline float lerp(float a, float b, float t) { return a + (b - a) * t; }
inline float clamp01(float t) { return std::clamp(t, 0.0f, 1.0f); }
inline Vec2 lerp(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }
inline Vec3 lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
inline Vec3 lerpClamped(Vec3 a, Vec3 b, float t) { return lerp(a, b, clamp01(t)); }

// Unsigned angle between two vectors in degrees, 0 to 180.
inline float angleBetween(Vec2 a, Vec2 b) {
    float denom = std::sqrt(a.sqrLength() * b.sqrLength());
    if (denom < 1e-15f) return 0;
    // Rounding can push the cosine of parallel vectors just past 1, where acos would return NaN.
    float c = std::clamp(dot(a, b) / denom, -1.0f, 1.0f);
    return std::acos(c) * kRadToDeg;
}

// Rotates counter-clockwise by the given degrees (y up).
inline Vec2 rotate(Vec2 v, float degrees) {
    float r = degrees * kDegToRad, c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

inline Vec3 moveTowards(Vec3 current, Vec3 target, float maxDelta) {
    Vec3 d = target - current;
    float len = d.length();
    // Returns the target itself when within reach, so repeated steps arrive exactly: by 3 from 0
    // to 10 they go 3, 6, 9, 10. The zero test keeps a negative maxDelta from dividing by 0.
    if (len <= maxDelta || len == 0) return target;
    return current + d / len * maxDelta;
}

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float pr, float pg, float pb, float pa = 1) : r(pr), g(pg), b(pb), a(pa) {}
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static Color fromHex(unsigned rgb, float alpha = 1) {
        // 0xFF8000 gives 1, 128 / 255 (about 0.502) and 0; bits above the lowest 24 are ignored.
        return {((rgb >> 16) & 0xff) / 255.0f, ((rgb >> 8) & 0xff) / 255.0f, (rgb & 0xff) / 255.0f,
                alpha};
    }
    bool operator==(const Color& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

// A rotation about the view axis, kept as a unit quaternion so that blends behave
// like the normalised linear blend game code is written against.
struct ZRotation {
    float w = 1, z = 0;
    static ZRotation fromDegrees(float deg) {
        // A quaternion holds half the angle: 90 degrees gives w and z of about 0.707. Angles a
        // full turn apart get opposite signs but mean the same rotation.
        float h = deg * kDegToRad * 0.5f;
        return {std::cos(h), std::sin(h)};
    }
    float degrees() const { return 2.0f * std::atan2(z, w) * kRadToDeg; }
    // The sum formulas for cosine and sine, so multiplying adds the two angles.
    ZRotation operator*(ZRotation o) const { return {w * o.w - z * o.z, w * o.z + z * o.w}; }
    bool approxEquals(ZRotation o) const {
        // Same test as a quaternion dot product near 1.
        return std::fabs(w * o.w + z * o.z) > 1.0f - 1e-6f;
    }
    static ZRotation nlerp(ZRotation a, ZRotation b, float t) {
        t = clamp01(t);
        // Flipping the sign keeps the rotation but takes the shorter way round: from 0 to 270
        // degrees, halfway is -45, not 135.
        if (a.w * b.w + a.z * b.z < 0) b = {-b.w, -b.z};
        float w = lerp(a.w, b.w, t), z = lerp(a.z, b.z, t);
        float l = std::sqrt(w * w + z * z);
        return l > 0 ? ZRotation{w / l, z / l} : a;
    }
};

}  // namespace eng
