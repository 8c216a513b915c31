/*
 * Turns points between world, viewport and pixel space and builds a camera's view and projection
 * matrices. Enabled cameras put themselves into one shared list sorted by depth, which main and
 * allCameras read; OnDisable must take a camera out, since the list holds bare pointers. Point
 * conversions work from the transform and the field of view directly, while SeesBox goes through
 * the matrices.
 */
#include "platform/render/Camera.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/render/Screen.h"

namespace sl {

namespace {
std::vector<Camera*>& List() {
    static std::vector<Camera*> v;
    return v;
}
}  // namespace

Matrix4x4 PerspectiveMatrix(float fov, float aspect, float n, float f) {
    Matrix4x4 m;
    float t = 1.0f / std::tan(fov * kDeg2Rad * 0.5f);
    std::fill(std::begin(m.m), std::end(m.m), 0.0f);
    m.m[0] = t / aspect;
    m.m[5] = t;
    m.m[10] = (f + n) / (n - f);
    // Makes clip w the distance in front, since view space looks down -z. With near 1 and far 3,
    // entries 10 and 14 are -2 and -3, so the near plane gives -1 / 1 and the far plane 3 / 3.
    m.m[11] = -1;
    m.m[14] = 2 * f * n / (n - f);
    return m;
}

Matrix4x4 OrthographicMatrix(float h, float aspect, float n, float f) {
    Matrix4x4 m;
    // The entries not set here keep their start value, so this needs a fresh Matrix4x4 to be the
    // identity: w must stay 1.
    m.m[0] = 1.0f / (h * aspect);
    m.m[5] = 1.0f / h;
    m.m[10] = -2.0f / (f - n);
    m.m[14] = -(f + n) / (f - n);
    return m;
}

Vector3 TransformHomogeneous(const Matrix4x4& m, Vector3 p, float* wOut) {
    float x = m.m[0] * p.x + m.m[4] * p.y + m.m[8] * p.z + m.m[12];
    float y = m.m[1] * p.x + m.m[5] * p.y + m.m[9] * p.z + m.m[13];
    float z = m.m[2] * p.x + m.m[6] * p.y + m.m[10] * p.z + m.m[14];
    float w = m.m[3] * p.x + m.m[7] * p.y + m.m[11] * p.z + m.m[15];
    if (wOut) *wOut = w;
    return {x, y, z};
}

Camera* Camera::main() {
    for (Camera* c : List())
        if (c->IsAlive() && c->CompareTag("MainCamera")) return c;
    return nullptr;
}

const std::vector<Camera*>& Camera::allCameras() {
    return List();
}

void Camera::OnEnable() {
    auto& l = List();
    // upper_bound puts a camera after those of equal depth enabled before it.
    l.insert(
        std::upper_bound(l.begin(), l.end(), this, [](Camera* a, Camera* b) { return a->depth < b->depth; }),
        this);
}
void Camera::OnDisable() {
    std::erase(List(), this);
}

float Camera::aspect() const {
    return float(Screen::width()) / float(std::max(1, Screen::height()));
}
int Camera::pixelWidth() const {
    return Screen::width();
}
int Camera::pixelHeight() const {
    return Screen::height();
}

Matrix4x4 Camera::worldToCameraMatrix() const {
    Matrix4x4 world = Matrix4x4::TRS(transform()->position(), transform()->rotation(), Vector3::one());
    // Objects look along +z and view space along -z, hence the flip: a point 5 ahead gets a z of
    // -5.
    Matrix4x4 flip = Matrix4x4::TRS({}, Quaternion::identity(), {1, 1, -1});
    return flip * world.Inverse();
}

Matrix4x4 Camera::projectionMatrix() const {
    float n = std::max(1e-4f, nearClipPlane), f = std::max(n + 1e-3f, farClipPlane);
    return orthographic ? OrthographicMatrix(orthographicSize, aspect(), n, f)
                        : PerspectiveMatrix(fieldOfView, aspect(), n, f);
}

Vector3 Camera::WorldToViewportPoint(Vector3 p) const {
    Vector3 local = transform()->rotation().Inverse() * (p - transform()->position());
    // Half the view's height at the point's distance. With 90 degrees, a point 10 ahead and 5 up
    // has h of 10 and lands at y of 0.75.
    float h = orthographic ? orthographicSize : std::tan(fieldOfView * kDeg2Rad * 0.5f) * local.z;
    float w = h * aspect();
    if (std::fabs(h) < 1e-9f) return {0.5f, 0.5f, local.z};
    return {0.5f + 0.5f * local.x / w, 0.5f + 0.5f * local.y / h, local.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 p) const {
    Vector3 v = WorldToViewportPoint(p);
    return {v.x * float(pixelWidth()), v.y * float(pixelHeight()), v.z};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 v) const {
    float h = orthographic ? orthographicSize : std::tan(fieldOfView * kDeg2Rad * 0.5f) * v.z;
    float w = h * aspect();
    Vector3 local{(v.x * 2 - 1) * w, (v.y * 2 - 1) * h, v.z};
    return transform()->position() + transform()->rotation() * local;
}

Vector3 Camera::ScreenToWorldPoint(Vector3 s) const {
    return ViewportToWorldPoint({s.x / float(pixelWidth()), s.y / float(pixelHeight()), s.z});
}

Ray Camera::ScreenPointToRay(Vector2 s) const {
    Vector3 nearP = ScreenToWorldPoint({s.x, s.y, nearClipPlane});
    // Two points one unit of depth apart give the slant of the ray through this pixel.
    Vector3 farP = ScreenToWorldPoint({s.x, s.y, nearClipPlane + 1});
    if (orthographic) return {nearP, transform()->forward()};
    return {nearP, (farP - nearP).normalized()};
}

bool Camera::SeesBox(Vector3 mn, Vector3 mx) const {
    Matrix4x4 vp = viewProjection();
    // Outside when all eight corners lie beyond one clip plane.
    int outside[6] = {};
    for (int i = 0; i < 8; ++i) {
        Vector3 c{i & 1 ? mx.x : mn.x, i & 2 ? mx.y : mn.y, i & 4 ? mx.z : mn.z};
        float w;
        // Comparing with w instead of dividing by it keeps corners behind the camera from flipping
        // sides. A false is certain; a box that no single plane shuts out whole still counts as
        // seen.
        Vector3 p = TransformHomogeneous(vp, c, &w);
        outside[0] += p.x < -w;
        outside[1] += p.x > w;
        outside[2] += p.y < -w;
        outside[3] += p.y > w;
        outside[4] += p.z < -w;
        outside[5] += p.z > w;
    }
    for (int o : outside)
        if (o == 8) return false;
    return true;
}

void Camera::Describe(TypeBuilder<Camera>& t) {
    t.field("fieldOfView", &Camera::fieldOfView)
        .field("nearClipPlane", &Camera::nearClipPlane)
        .field("farClipPlane", &Camera::farClipPlane)
        .field("orthographic", &Camera::orthographic)
        .field("orthographicSize", &Camera::orthographicSize)
        .field("clearFlags", &Camera::clearFlags)
        .field("backgroundColor", &Camera::backgroundColor)
        .field("depth", &Camera::depth);
}

}  // namespace sl
