// The component types of this folder that scene files may name, with their fields.
#include <string>

#include "platform/physics/Collider.h"
#include "platform/physics/Joint.h"
#include "platform/physics/Rigidbody.h"
#include "platform/script/Registry.h"

namespace sl {

// Constraints: a number, a name ("FreezeRotation") or a list of names.
template <>
struct FieldCodec<RigidbodyConstraints> {
    // Reads one number, one name or a list into flags. On failure err says what was found and out
    // keeps its value.
    static bool Read(const Value& v, RigidbodyConstraints& out, LoadContext&, std::string& err) {
        static const std::pair<const char*, RigidbodyConstraints> kNames[] = {
            {"None", RigidbodyConstraints::None},
            {"FreezePositionX", RigidbodyConstraints::FreezePositionX},
            {"FreezePositionY", RigidbodyConstraints::FreezePositionY},
            {"FreezePositionZ", RigidbodyConstraints::FreezePositionZ},
            {"FreezeRotationX", RigidbodyConstraints::FreezeRotationX},
            {"FreezeRotationY", RigidbodyConstraints::FreezeRotationY},
            {"FreezeRotationZ", RigidbodyConstraints::FreezeRotationZ},
            {"FreezePosition", RigidbodyConstraints::FreezePosition},
            {"FreezeRotation", RigidbodyConstraints::FreezeRotation},
            {"FreezeAll", RigidbodyConstraints::FreezeAll},
        };
        // Reads a single entry; both the plain form and the list form go through it, so they
        // accept the same values.
        auto one = [&](const Value& e, RigidbodyConstraints& c) {
            // The range is tested before the cast, so the conversion to int cannot overflow. 1023
            // is the ten lowest bits set. A fraction is cut off: 12.7 becomes 12.
            if (e.isNumber() && e.asNumber() >= 0 && e.asNumber() <= 1023) {  // the flag bits only
                c = RigidbodyConstraints(int(e.asNumber()));
                return true;
            }
            if (e.isString())
                for (auto& [n, f] : kNames)
                    if (e.asString() == n) {
                        c = f;
                        return true;
                    }
            // Reached by unknown names, numbers out of range and other kinds of value, including a
            // list inside a list.
            err = "expected constraint names such as \"FreezePositionZ\" or a number, found " + e.Dump();
            return false;
        };
        if (v.isArray()) {
            // Starting from None makes an empty list valid: it means no constraints.
            RigidbodyConstraints all = RigidbodyConstraints::None;
            for (const Value& e : v.asArray()) {
                RigidbodyConstraints c;
                // One bad entry refuses the whole list. The flags gathered so far are in a local,
                // so out is untouched.
                if (!one(e, c)) return false;
                // Entries are joined by OR, so their order and repeats do not matter:
                // FreezePositionX with FreezePositionY freezes both.
                all = all | c;
            }
            out = all;
            return true;
        }
        return one(v, out);
    }
    // Saved as the combined number, one of the forms Read takes. A list of names in a scene
    // therefore comes back as a single number once saved.
    static Value Write(RigidbodyConstraints c, const SaveContext&) { return int(c); }
};

template <>
struct FieldCodec<ConfigurableJointMotion> {
    // Takes an exact, case-sensitive name or a number. The comma in the returns assigns out first
    // and then yields true.
    static bool Read(const Value& v, ConfigurableJointMotion& out, LoadContext&, std::string& err) {
        if (v.isString()) {
            const std::string& s = v.asString();
            if (s == "Locked") return out = ConfigurableJointMotion::Locked, true;
            if (s == "Limited") return out = ConfigurableJointMotion::Limited, true;
            if (s == "Free") return out = ConfigurableJointMotion::Free, true;
        } else if (v.isNumber() && v.asNumber() >= 0 && v.asNumber() <= 2) {
            // Numbers follow the order of the enum: 0 Locked, 1 Limited, 2 Free, with fractions
            // cut off, so 1.9 reads as Limited. Reordering the enum would change what such scenes
            // mean.
            out = ConfigurableJointMotion(int(v.asNumber()));
            return true;
        }
        err = "expected \"Locked\", \"Limited\" or \"Free\", found " + v.Dump();
        return false;
    }
    // Names are written rather than numbers, so saved scenes do not depend on the enum's order.
    static Value Write(ConfigurableJointMotion m, const SaveContext&) {
        return m == ConfigurableJointMotion::Locked    ? "Locked"
               : m == ConfigurableJointMotion::Limited ? "Limited"
                                                       : "Free";
    }
};

namespace {
// Reads an optional member. A missing key counts as success and leaves out as it was; only a value
// of the wrong kind fails.
bool ReadNumberMember(const Value& v, const char* key, float& out, std::string& err) {
    const Value* m = v.find(key);
    if (!m) return true;
    if (!m->isNumber()) {
        err = std::string("\"") + key + "\" must be a number";
        return false;
    }
    out = float(m->asNumber());
    return true;
}
}  // namespace

// {"min": -30, "max": 30}
template <>
struct FieldCodec<JointLimits> {
    // {"min": -30} alone is valid and leaves max as the caller had it. Only the shape is checked
    // here; the order and the range of -180 to 180 degrees are checked by the setters, such as
    // HingeJoint::set_limits.
    static bool Read(const Value& v, JointLimits& out, LoadContext&, std::string& err) {
        if (!v.isObject()) {
            err = std::string("expected {\"min\": degrees, \"max\": degrees}, found ") + v.typeName();
            return false;
        }
        // Stops at the first failure, so min may already be written when max is refused.
        return ReadNumberMember(v, "min", out.min, err) && ReadNumberMember(v, "max", out.max, err);
    }
    static Value Write(const JointLimits& l, const SaveContext&) {
        Value o = Value::MakeObject();
        o["min"] = l.min;
        o["max"] = l.max;
        return o;
    }
};

// {"positionSpring": 2000, "positionDamper": 50}
template <>
struct FieldCodec<JointDrive> {
    // All three members are optional, and an absent one keeps the value out came with. Negative
    // springs and dampers pass here and are refused later in ConfigurableJoint::SetDrive.
    static bool Read(const Value& v, JointDrive& out, LoadContext&, std::string& err) {
        if (!v.isObject()) {
            err =
                std::string("expected {\"positionSpring\": n, \"positionDamper\": n}, found ") + v.typeName();
            return false;
        }
        // Read by hand because it is a flag, and a number such as 1 is not taken for true.
        if (const Value* f = v.find("fullStrength")) {
            if (!f->isBool()) {
                err = "\"fullStrength\" must be true or false";
                return false;
            }
            out.fullStrength = f->asBool();
        }
        return ReadNumberMember(v, "positionSpring", out.positionSpring, err) &&
               ReadNumberMember(v, "positionDamper", out.positionDamper, err);
    }
    static Value Write(const JointDrive& d, const SaveContext&) {
        Value o = Value::MakeObject();
        o["positionSpring"] = d.positionSpring;
        o["positionDamper"] = d.positionDamper;
        // Written only when on, which keeps ordinary drives short. A fresh JointDrive has it off,
        // so leaving it out loses nothing.
        if (d.fullStrength) o["fullStrength"] = true;
        return o;
    }
};

// A field behind a getter `name()` and a setter `set_name(v)`.
#define SL_PROPERTY(T, F, name) \
    t.template property<F>(     \
        #name, [](const T& c) { return c.name(); }, [](T& c, F v) { c.set_##name(v); })

// Values pass through the public getters and setters, so what a scene file sets meets the same
// code as what a script sets. The macro's name must match both: mass needs mass() and set_mass().
void Rigidbody::Describe(TypeBuilder<Rigidbody>& t) {
    SL_PROPERTY(Rigidbody, float, mass);
    SL_PROPERTY(Rigidbody, float, drag);
    SL_PROPERTY(Rigidbody, float, angularDrag);
    SL_PROPERTY(Rigidbody, bool, useGravity);
    SL_PROPERTY(Rigidbody, bool, isKinematic);
    SL_PROPERTY(Rigidbody, RigidbodyConstraints, constraints);
    SL_PROPERTY(Rigidbody, float, maxAngularVelocity);
    SL_PROPERTY(Rigidbody, bool, freezeRotation);
    // Written before the flag, so a copy of an automatic body stays automatic.
    SL_PROPERTY(Rigidbody, Vector3, centerOfMass);
    SL_PROPERTY(Rigidbody, bool, automaticCenterOfMass);
    // The same order as for the centre of mass: the value first, then the flag that says whether
    // it is automatic.
    SL_PROPERTY(Rigidbody, Vector3, inertiaTensor);
    SL_PROPERTY(Rigidbody, bool, automaticInertiaTensor);
    SL_PROPERTY(Rigidbody, bool, continuousCollision);
    SL_PROPERTY(Rigidbody, float, crossDrag);
    SL_PROPERTY(Rigidbody, Vector3, crossDragPoint);
    SL_PROPERTY(Rigidbody, Vector3, crossDragAxis);
    SL_PROPERTY(Rigidbody, float, crossDragStall);
    t.method("WakeUp", &Rigidbody::WakeUp).method("Sleep", &Rigidbody::Sleep);
}

// Holds the fields common to all shapes. The shape types below take them in through
// base<Collider>() and add their own.
void Collider::Describe(TypeBuilder<Collider>& t) {
    SL_PROPERTY(Collider, bool, isTrigger);
    SL_PROPERTY(Collider, float, friction);
    SL_PROPERTY(Collider, float, bounciness);
}

void BoxCollider::Describe(TypeBuilder<BoxCollider>& t) {
    t.base<Collider>();
    SL_PROPERTY(BoxCollider, Vector3, center);
    SL_PROPERTY(BoxCollider, Vector3, size);
}

void SphereCollider::Describe(TypeBuilder<SphereCollider>& t) {
    t.base<Collider>();
    SL_PROPERTY(SphereCollider, Vector3, center);
    SL_PROPERTY(SphereCollider, float, radius);
}

// Capsules and cylinders share their fields.
template <typename T>
void DescribeRound(TypeBuilder<T>& t) {
    // The template keyword is needed because t's type depends on T; without it the < would parse
    // as a comparison.
    t.template base<Collider>();
    SL_PROPERTY(T, Vector3, center);
    SL_PROPERTY(T, float, radius);
    SL_PROPERTY(T, float, height);
    SL_PROPERTY(T, int, direction);
}

// Shares DescribeRound with the cylinder, so a field added there appears in both types.
void CapsuleCollider::Describe(TypeBuilder<CapsuleCollider>& t) {
    DescribeRound(t);
}

void CylinderCollider::Describe(TypeBuilder<CylinderCollider>& t) {
    DescribeRound(t);
}

// The points are read and written as a whole list through one getter and setter, so changing one
// point means setting them all.
void MeshCollider::Describe(TypeBuilder<MeshCollider>& t) {
    t.base<Collider>();
    SL_PROPERTY(MeshCollider, std::vector<Vector3>, points);
}

// Its points are Vector2, unlike the mesh's Vector3, so the two lists are not interchangeable in a
// scene file.
void GroundCollider::Describe(TypeBuilder<GroundCollider>& t) {
    t.base<Collider>();
    SL_PROPERTY(GroundCollider, std::vector<Vector2>, points);
    SL_PROPERTY(GroundCollider, float, depth);
}

void Joint::Describe(TypeBuilder<Joint>& t) {
    // Bound straight to the Ref member, not to the getter and setter, so this path does not run
    // set_connectedBody or its Changed(true).
    t.field("connectedBody", &Joint::connectedBody_);
    SL_PROPERTY(Joint, Vector3, anchor);
    SL_PROPERTY(Joint, Vector3, axis);
    // The order of this flag and the anchor does not matter: the anchor's setter stores its value
    // even while the flag is on, and the flag's setter resets the connected frame.
    SL_PROPERTY(Joint, bool, autoConfigureConnectedAnchor);
    SL_PROPERTY(Joint, Vector3, connectedAnchor);
    SL_PROPERTY(Joint, float, breakForce);
    SL_PROPERTY(Joint, float, breakTorque);
    SL_PROPERTY(Joint, bool, enableCollision);
    SL_PROPERTY(Joint, int, solverIterations);
}

// The limits are kept even while useLimits is off, so both are described and neither depends on
// the other being set first.
void HingeJoint::Describe(TypeBuilder<HingeJoint>& t) {
    t.base<Joint>();
    SL_PROPERTY(HingeJoint, bool, useLimits);
    SL_PROPERTY(HingeJoint, JointLimits, limits);
}

// The six motions share one array and the four drives another, but each entry has its own name
// here, so scene files do not depend on the array indices.
void ConfigurableJoint::Describe(TypeBuilder<ConfigurableJoint>& t) {
    t.base<Joint>();
    SL_PROPERTY(ConfigurableJoint, Vector3, secondaryAxis);
    SL_PROPERTY(ConfigurableJoint, ConfigurableJointMotion, xMotion);
    SL_PROPERTY(ConfigurableJoint, ConfigurableJointMotion, yMotion);
    SL_PROPERTY(ConfigurableJoint, ConfigurableJointMotion, zMotion);
    SL_PROPERTY(ConfigurableJoint, ConfigurableJointMotion, angularXMotion);
    SL_PROPERTY(ConfigurableJoint, ConfigurableJointMotion, angularYMotion);
    SL_PROPERTY(ConfigurableJoint, ConfigurableJointMotion, angularZMotion);
    SL_PROPERTY(ConfigurableJoint, float, linearLimit);
    SL_PROPERTY(ConfigurableJoint, JointLimits, angularXLimit);
    SL_PROPERTY(ConfigurableJoint, float, angularYLimit);
    SL_PROPERTY(ConfigurableJoint, float, angularZLimit);
    SL_PROPERTY(ConfigurableJoint, Vector3, targetPosition);
    SL_PROPERTY(ConfigurableJoint, JointDrive, xDrive);
    SL_PROPERTY(ConfigurableJoint, JointDrive, yDrive);
    SL_PROPERTY(ConfigurableJoint, JointDrive, zDrive);
    SL_PROPERTY(ConfigurableJoint, JointDrive, angularDrive);
}

#undef SL_PROPERTY

// The strings are the names scene files use, so changing one breaks the scenes that hold it. A new
// component type needs a line here besides its Describe.
void RegisterPhysicsComponents() {
    Registry::Register<Rigidbody>("Rigidbody");
    Registry::Register<Collider>("Collider");
    Registry::Register<BoxCollider>("BoxCollider");
    Registry::Register<SphereCollider>("SphereCollider");
    Registry::Register<CapsuleCollider>("CapsuleCollider");
    Registry::Register<CylinderCollider>("CylinderCollider");
    Registry::Register<MeshCollider>("MeshCollider");
    Registry::Register<GroundCollider>("GroundCollider");
    Registry::Register<Joint>("Joint");
    Registry::Register<HingeJoint>("HingeJoint");
    Registry::Register<ConfigurableJoint>("ConfigurableJoint");
}

}  // namespace sl
