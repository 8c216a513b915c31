#pragma once
// What a script's OnCollisionEnter receives: the other collider, its body and object, the
// contact points and how fast the two met. Seen from the receiving object: `normal` points
// from the other collider towards it (the way it was pushed) and `relativeVelocity` is the
// other body's velocity minus this one's, both taken before the step that made the contact.
// The pointers are valid during the call; keep Ref<> copies to hold on to them.
#include <vector>

#include "platform/core/Math.h"

namespace sl {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

struct ContactPoint {
    Vector3 point;
    Vector3 normal;
    float separation = 0;  // negative while the two overlap
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

struct Collision {
    Collider* collider = nullptr;      // the other collider
    Rigidbody* rigidbody = nullptr;    // the body the other collider belongs to, or null
    GameObject* gameObject = nullptr;  // the other collider's object
    Transform* transform = nullptr;    // the other body's transform, else the other collider's
    std::vector<ContactPoint> contacts;
    Vector3 relativeVelocity;

    int contactCount() const { return int(contacts.size()); }
    const ContactPoint& GetContact(int i) const { return contacts.at(size_t(i)); }
};

}  // namespace sl
