#pragma once
// Position, rotation and scale of a GameObject, local to its parent, and the hierarchy.
// World values are derived on demand and cached until something above changes.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace sl {

class Transform : public Component {
  public:
    Transform() = default;
    ~Transform() override = default;

    Vector3 localPosition() const { return localPosition_; }
    Quaternion localRotation() const { return localRotation_; }
    Vector3 localScale() const { return localScale_; }
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void set_localPosition(Vector3 p);
    void set_localRotation(Quaternion q);
    void set_localScale(Vector3 s);
    void set_localEulerAngles(Vector3 e) { set_localRotation(Quaternion::Euler(e)); }

    Vector3 position() const;
    Quaternion rotation() const;
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    Vector3 lossyScale() const;
    void set_position(Vector3 p);
    void set_rotation(Quaternion q);
    void set_eulerAngles(Vector3 e) { set_rotation(Quaternion::Euler(e)); }

    Vector3 right() const { return rotation() * Vector3::right(); }
    Vector3 up() const { return rotation() * Vector3::up(); }
    Vector3 forward() const { return rotation() * Vector3::forward(); }

    const Matrix4x4& localToWorldMatrix() const;
    Matrix4x4 worldToLocalMatrix() const { return localToWorldMatrix().Inverse(); }
    Vector3 TransformPoint(Vector3 p) const { return localToWorldMatrix().MultiplyPoint(p); }
    Vector3 InverseTransformPoint(Vector3 p) const { return worldToLocalMatrix().MultiplyPoint(p); }
    Vector3 TransformDirection(Vector3 d) const { return rotation() * d; }
    Vector3 InverseTransformDirection(Vector3 d) const { return rotation().Inverse() * d; }

    void Translate(Vector3 d) { set_position(position() + d); }
    void Rotate(Vector3 eulerDegrees);  // about local axes
    void Rotate(Vector3 axis, float degrees);
    void LookAt(Vector3 target, Vector3 up = Vector3::up());

    Transform* parent() const { return parent_; }
    // Keeps the world position, rotation and scale unless worldPositionStays is false.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const { return int(children_.size()); }
    Transform* GetChild(int index) const;  // nullptr (and a log line) when out of range
    const std::vector<Transform*>& children() const { return children_; }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    Transform* Find(const std::string& path) const;  // "A/B" below this transform
    Transform* root();
    bool IsChildOf(const Transform* t) const;

    // Bumped whenever this world transform may have changed (for caches outside).
    uint64_t version() const;

  private:
    friend class GameObject;
    friend class Engine;
    void MarkDirty();
    Vector3 localPosition_{};
    Quaternion localRotation_{};
    Vector3 localScale_{1, 1, 1};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    mutable Matrix4x4 world_;
    mutable bool dirty_ = true;
    uint64_t version_ = 0;
};

}  // namespace sl
