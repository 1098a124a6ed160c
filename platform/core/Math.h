// Vector, quaternion and colour types and the scalar helpers the game code uses.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tv {

inline constexpr float kPi = 3.14159265358979f;
inline constexpr float kRad2Deg = 57.29578f;
inline constexpr float kDeg2Rad = kPi / 180.0f;

// A plain value type that starts at zero. Division does not check its divisor; Normalized is the
// form that guards against a zero length.
struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vector2() = default;
    constexpr Vector2(float px, float py) : x(px), y(py) {}

    constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator-() const { return {-x, -y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
    Vector2& operator+=(Vector2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vector2& operator-=(Vector2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    // Compares components exactly, so results of arithmetic that differ by rounding are unequal;
    // Mathf::Approximately is the tolerant test for single floats.
    constexpr bool operator==(const Vector2&) const = default;

    float Magnitude() const { return std::sqrt(x * x + y * y); }
    // Avoids the square root, which is enough for comparing lengths as long as the other side is
    // squared too.
    constexpr float SqrMagnitude() const { return x * x + y * y; }
    // A unit vector in the same direction, or zero for a vector too short to normalise.
    Vector2 Normalized() const {
        float m = Magnitude();
        return m > 1e-5f ? Vector2{x / m, y / m} : Vector2{};
    }
    static float Distance(Vector2 a, Vector2 b) { return (a - b).Magnitude(); }
};

struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vector3() = default;
    constexpr Vector3(float px, float py, float pz = 0.0f) : x(px), y(py), z(pz) {}
    // Deliberately usable as an implicit conversion: a Vector2 can be passed wherever a Vector3 is
    // taken, and lands on z = 0. xy() goes back and drops z.
    constexpr Vector3(Vector2 v) : x(v.x), y(v.y), z(0.0f) {}

    constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vector3& operator+=(Vector3 o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    Vector3& operator-=(Vector3 o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    constexpr bool operator==(const Vector3&) const = default;

    constexpr Vector2 xy() const { return {x, y}; }
    float Magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    // Follows the same rule as Vector2: at a length of 1e-5 or less the result is zero, not a unit
    // vector.
    Vector3 Normalized() const {
        float m = Magnitude();
        return m > 1e-5f ? Vector3{x / m, y / m, z / m} : Vector3{};
    }
    // Multiplies component by component; Transform uses it to apply and combine scales.
    static constexpr Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static float Distance(Vector3 a, Vector3 b) { return (a - b).Magnitude(); }
    static constexpr Vector3 One() { return {1.0f, 1.0f, 1.0f}; }
};

// A rotation held as (x, y, z) = axis * sin(half angle) and w = cos(half angle). Inverse and
// vector rotation rely on unit length, which repeated products can slowly lose to rounding;
// Normalized restores it.
struct Quaternion {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    // One rather than zero, so a default-constructed quaternion is the identity.
    float w = 1.0f;

    static constexpr Quaternion Identity() { return {}; }
    // Rotation in degrees about each axis, applied z, then x, then y.
    static Quaternion Euler(float xDeg, float yDeg, float zDeg);
    // The half angle comes from the quaternion form: 90 degrees gives z = sin(45) and w = cos(45),
    // both about 0.707.
    static Quaternion EulerZ(float zDeg) {
        float h = zDeg * kDeg2Rad * 0.5f;
        return {0.0f, 0.0f, std::sin(h), std::cos(h)};
    }
    // Spherical interpolation along the shorter arc, t clamped to [0, 1].
    static Quaternion Slerp(Quaternion a, Quaternion b, float t);
    // For unit quaternions this is the cosine of half the angle between the rotations, up to sign;
    // Slerp reads the sign to choose the arc.
    static float Dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

    // The order matters: a * b applies b first and then a, which is why a world rotation is
    // written as parent * local.
    Quaternion operator*(Quaternion o) const {
        return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
                w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
    }
    Vector3 operator*(Vector3 v) const;
    // This is the conjugate, which equals the inverse only at unit length, so normalise first if
    // unsure.
    Quaternion Inverse() const { return {-x, -y, -z, w}; }
    Quaternion Normalized() const;
    // The rotation about z in degrees, in [0, 360).
    float EulerZ() const;
    // Compares the stored numbers, so q and -q are unequal although they rotate alike.
    bool operator==(const Quaternion&) const = default;
};

// Channels are floats where 1 is full intensity; nothing here clamps them. The default is opaque
// white.
struct Color {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;

    constexpr Color() = default;
    constexpr Color(float pr, float pg, float pb, float pa = 1.0f) : r(pr), g(pg), b(pb), a(pa) {}
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    // A colour from 0xRRGGBB and an alpha in [0, 1].
    static constexpr Color Hex(uint32_t rgb, float alpha = 1.0f) {
        // Each channel is shifted down, masked to 8 bits and divided by 255: 0xFF8000 gives r = 1,
        // g = 128/255 (about 0.502) and b = 0. Bits above the low 24 are ignored.
        return {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f, alpha};
    }
    bool operator==(const Color&) const = default;
};

// An axis-aligned box given by its minimum corner and its size; a negative size contains no point.
struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    // All four edges count as inside, so a point on an edge shared by two boxes is in both.
    constexpr bool Contains(Vector2 p) const {
        return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
    }
    constexpr float xMax() const { return x + width; }
    constexpr float yMax() const { return y + height; }
    bool operator==(const Rect&) const = default;
};

namespace Mathf {
inline float Clamp01(float t) {
    return std::clamp(t, 0.0f, 1.0f);
}
// std::clamp requires lo <= hi; swapped bounds are undefined behaviour. The int overload has the
// same rule.
inline float Clamp(float v, float lo, float hi) {
    return std::clamp(v, lo, hi);
}
inline int Clamp(int v, int lo, int hi) {
    return std::clamp(v, lo, hi);
}
// a + (b - a) * t with t clamped to [0, 1].
inline float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}
// A t outside [0, 1] extrapolates: from 0 to 10 with t = 1.5 gives 15.
inline float LerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}
// Zero counts as positive, so the result is never 0.
inline float Sign(float v) {
    return v >= 0.0f ? 1.0f : -1.0f;
}
// The tolerance is one millionth of the larger magnitude, but at least 8e-6. Near 100 it is about
// 1e-4; below a magnitude of 8 the fixed floor applies, so values close to zero can still match.
inline bool Approximately(float a, float b) {
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-6f * 8.0f);
}
// Landing exactly on target stops the value from stepping back and forth around it: from 9 toward
// 10 with a step of 3 returns 10, not 12. maxDelta is expected to be non-negative.
inline float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) {
        return target;
    }
    return current + Sign(target - current) * maxDelta;
}
} // namespace Mathf

// Clamps t once for both components, so the result stays between a and b.
inline Vector2 Lerp(Vector2 a, Vector2 b, float t) {
    t = Mathf::Clamp01(t);
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}
inline Vector3 Lerp(Vector3 a, Vector3 b, float t) {
    t = Mathf::Clamp01(t);
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}
// Moves current toward target by at most maxDistance.
Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDistance);

} // namespace tv
