/*
 * Copies vectors, quaternions and poses component by component between the two libraries, and
 * tests them for NaN and infinity.
 */
#pragma once
// Conversions between the engine's math types and Bullet's. Internal to src/platform/physics.
#include <LinearMath/btQuaternion.h>
#include <LinearMath/btTransform.h>
#include <LinearMath/btVector3.h>

#include <cmath>

#include "platform/core/Math.h"

namespace sl::physics {

inline btVector3 ToBt(Vector3 v) {
    return {v.x, v.y, v.z};
}
inline Vector3 FromBt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
// Both sides keep w last, so the components pass straight across.
inline btQuaternion ToBt(Quaternion q) {
    return {q.x, q.y, q.z, q.w};
}
inline Quaternion FromBt(const btQuaternion& q) {
    return {q.x(), q.y(), q.z(), q.w()};
}
// Position comes first here, but btTransform takes the rotation first.
inline btTransform ToBt(Vector3 p, Quaternion q) {
    return btTransform(ToBt(q), ToBt(p));
}

inline bool Finite(float f) {
    return std::isfinite(f);
}
inline bool Finite(Vector3 v) {
    return v.IsFinite();
}
inline bool Finite(Quaternion q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
inline bool Finite(const btVector3& v) {
    return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}
// Bullet stores the rotation as a matrix, so getRotation derives a quaternion from it, and a NaN
// in the matrix is looked for through that result.
inline bool Finite(const btTransform& t) {
    const btQuaternion q = t.getRotation();
    return Finite(t.getOrigin()) && std::isfinite(q.x()) && std::isfinite(q.y()) && std::isfinite(q.z()) &&
           std::isfinite(q.w());
}

}  // namespace sl::physics
