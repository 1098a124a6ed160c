/*
 * Builds and blends rotations, turns vectors by them and reads angles back. Callers pass and
 * receive degrees while the trigonometry runs in radians, and the rotation formulas expect unit
 * quaternions.
 */
#include "platform/core/Math.h"

namespace tv {

Quaternion Quaternion::Euler(float xDeg, float yDeg, float zDeg) {
    Quaternion qx{std::sin(xDeg * kDeg2Rad * 0.5f), 0, 0, std::cos(xDeg * kDeg2Rad * 0.5f)};
    Quaternion qy{0, std::sin(yDeg * kDeg2Rad * 0.5f), 0, std::cos(yDeg * kDeg2Rad * 0.5f)};
    Quaternion qz = EulerZ(zDeg);
    return qy * qx * qz;
}

Quaternion Quaternion::Normalized() const {
    float m = std::sqrt(x * x + y * y + z * z + w * w);
    // Too short to divide by, so it falls back to no rotation.
    if (m < 1e-8f) {
        return Identity();
    }
    return {x / m, y / m, z / m, w / m};
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) {
    t = Mathf::Clamp01(t);
    float cosTheta = Dot(a, b);
    // q and -q are the same rotation, so flipping b picks the shorter arc.
    if (cosTheta < 0.0f) {
        b = {-b.x, -b.y, -b.z, -b.w};
        cosTheta = -cosTheta;
    }
    // Nearly equal inputs bring sinTheta close to zero, so blend linearly and renormalise rather
    // than divide by it.
    if (cosTheta > 0.9995f) {
        Quaternion r{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                     a.w + (b.w - a.w) * t};
        return r.Normalized();
    }
    float theta = std::acos(cosTheta);
    float sinTheta = std::sin(theta);
    float wa = std::sin((1.0f - t) * theta) / sinTheta;
    float wb = std::sin(t * theta) / sinTheta;
    return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

// Takes t = 2(q x v), then returns v + w*t + q x t, which equals the full product only for a unit
// quaternion.
Vector3 Quaternion::operator*(Vector3 v) const {
    // v' = q v q^-1, expanded.
    float tx = 2.0f * (y * v.z - z * v.y);
    float ty = 2.0f * (z * v.x - x * v.z);
    float tz = 2.0f * (x * v.y - y * v.x);
    return {v.x + w * tx + (y * tz - z * ty), v.y + w * ty + (z * tx - x * tz),
            v.z + w * tz + (x * ty - y * tx)};
}

float Quaternion::EulerZ() const {
    float siny = 2.0f * (w * z + x * y);
    float cosy = 1.0f - 2.0f * (y * y + z * z);
    float deg = std::atan2(siny, cosy) * kRad2Deg;
    // atan2 gives -180 to 180, so -90 becomes 270.
    if (deg < 0.0f) {
        deg += 360.0f;
    }
    return deg;
}

Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDistance) {
    Vector3 d = target - current;
    float m = d.Magnitude();
    // Returning target itself prevents overshoot and keeps a zero length out of the division
    // below.
    if (m <= maxDistance || m < 1e-8f) {
        return target;
    }
    return current + d / m * maxDistance;
}

} // namespace tv
