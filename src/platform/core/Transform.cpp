/*
 * Keeps a tree of transforms whose local values are stored and whose world matrix is worked out
 * when asked for. Setters store a local value and call MarkDirty, which flags this transform and
 * those below it; localToWorldMatrix then climbs to the nearest clean ancestor and rebuilds on the
 * way back. position() reads that matrix, while rotation() and lossyScale() walk the parent chain
 * afresh. Links are plain pointers, and SetParent keeps both ends in step.
 */
#include "platform/core/Transform.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/LogFormat.h"
#include "platform/core/SceneManager.h"

namespace sl {

void Transform::MarkDirty() {
    // Children's world transforms depend on ours; stop at a subtree already dirty.
    if (dirty_) {
        // A child that is already dirty keeps its version, which rose when it became dirty. An
        // outside cache should therefore read the matrix or position along with the version: that
        // clears the flag, so the next change raises the version again.
        ++version_;
        for (Transform* c : children_)
            if (!c->dirty_) c->MarkDirty();
        return;
    }
    dirty_ = true;
    ++version_;
    for (Transform* c : children_) c->MarkDirty();
}

uint64_t Transform::version() const {
    return version_;
}

void Transform::set_localPosition(Vector3 p) {
    localPosition_ = p;
    MarkDirty();
}
void Transform::set_localRotation(Quaternion q) {
    // Rotate multiplies onto the stored value, so normalizing here keeps rounding errors from
    // building up over many calls.
    localRotation_ = q.Normalized();
    MarkDirty();
}
void Transform::set_localScale(Vector3 s) {
    localScale_ = s;
    MarkDirty();
}

// Asking the parent first cleans the dirty ancestors too. The reference is to the cached matrix,
// so copy it to keep a value past the next change.
const Matrix4x4& Transform::localToWorldMatrix() const {
    if (dirty_) {
        Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
        world_ = parent_ ? parent_->localToWorldMatrix() * local : local;
        dirty_ = false;
    }
    return world_;
}

Vector3 Transform::position() const {
    const Matrix4x4& m = localToWorldMatrix();
    return {m.m[12], m.m[13], m.m[14]};
}

Quaternion Transform::rotation() const {
    Quaternion q = localRotation_;
    for (Transform* p = parent_; p; p = p->parent_) q = p->localRotation_ * q;
    return q.Normalized();
}

// Multiplies scales axis by axis and ignores rotation. Under a parent scaled (2, 1, 1), a child
// turned 90 degrees about z still reports (2, 1, 1), though its own x axis now lies along the
// parent's unscaled y.
Vector3 Transform::lossyScale() const {
    Vector3 s = localScale_;
    for (Transform* p = parent_; p; p = p->parent_) s = Vector3::Scale(s, p->localScale_);
    return s;
}

void Transform::set_position(Vector3 p) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
    MarkDirty();
}

void Transform::set_rotation(Quaternion q) {
    // World rotation is parent * local, so the local part is the parent's inverse times the wanted
    // rotation.
    localRotation_ = (parent_ ? parent_->rotation().Inverse() * q : q).Normalized();
    MarkDirty();
}

void Transform::Rotate(Vector3 e) {
    set_localRotation(localRotation_ * Quaternion::Euler(e));
}

void Transform::Rotate(Vector3 axis, float degrees) {
    set_localRotation(localRotation_ * Quaternion::AngleAxis(degrees, axis));
}

void Transform::LookAt(Vector3 target, Vector3 up) {
    set_rotation(Quaternion::LookRotation(target - position(), up));
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    // IsChildOf also counts a transform itself, so this refuses self-parenting too. A loop in the
    // chain would make every walk up the parents endless.
    if (parent && parent->IsChildOf(this)) {
        Log::Errorf("\"{}\" cannot become a child of its own descendant \"{}\"", gameObject()->name(),
                    parent->gameObject()->name());
        return;
    }
    // Read before the links change: afterwards these would be worked out through the new parent.
    Vector3 wp = position();
    Quaternion wr = rotation();
    Vector3 ws = lossyScale();
    bool wasActive = gameObject()->activeInHierarchy();
    Scene* oldScene = gameObject()->scene();
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    // A new root stays in the scene its old root was in.
    if (!parent_) gameObject()->scene_ = oldScene ? oldScene : &SceneManager::Current().active();
    if (worldPositionStays) {
        localPosition_ = parent_ ? parent_->InverseTransformPoint(wp) : wp;
        localRotation_ = (parent_ ? parent_->rotation().Inverse() * wr : wr).Normalized();
        Vector3 ps = parent_ ? parent_->lossyScale() : Vector3::one();
        // A world scale of 6 under a parent scale of 2 gives 3 locally. A parent axis scaled to
        // almost zero leaves the world value as it is instead of dividing by it.
        auto div = [](float a, float b) { return std::fabs(b) > 1e-9f ? a / b : a; };
        localScale_ = {div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)};
    }
    MarkDirty();
    GameObject* go = gameObject();
    bool nowActive = go->activeSelf() && (!parent_ || parent_->gameObject()->activeInHierarchy());
    // Comes last, when links and local values are final, and only if the move flipped the
    // effective state, such as an active object going under an inactive parent.
    if (go->IsAlive() && nowActive != wasActive && (go->scene() || parent_)) go->ApplyActive(nowActive);
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= int(children_.size())) {
        Log::Errorf("\"{}\" has no child at index {} (it has {})", gameObject()->path(), index,
                    children_.size());
        return nullptr;
    }
    return children_[size_t(index)];
}

int Transform::GetSiblingIndex() const {
    if (!parent_) return 0;
    auto& sib = parent_->children_;
    return int(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    // Clamped after the removal, so the top index means last: in A, B, C, moving A to 2 or to 9
    // gives B, C, A.
    index = std::clamp(index, 0, int(sib.size()));
    sib.insert(sib.begin() + index, this);
}

// Follows the first living child of each name and does not go back to try a namesake: if the first
// "A" has no "B", "A/B" gives nullptr even if a second "A" has one.
Transform* Transform::Find(const std::string& path) const {
    const Transform* cur = this;
    size_t start = 0;
    while (cur && start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        const Transform* next = nullptr;
        for (Transform* c : cur->children_)
            if (c->gameObject()->name() == part && c->gameObject()->IsAlive()) {
                next = c;
                break;
            }
        cur = next;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return const_cast<Transform*>(cur == this ? nullptr : cur);
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

bool Transform::IsChildOf(const Transform* t) const {
    for (const Transform* p = this; p; p = p->parent_)
        if (p == t) return true;
    return false;
}

}  // namespace sl
