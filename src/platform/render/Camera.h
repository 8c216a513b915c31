#pragma once
// A perspective (or orthographic) camera looking along its object's forward axis (+z).
// The main camera is the first enabled one on an object tagged "MainCamera". Screen points
// are pixels from the bottom left; viewport points run 0..1; z is the distance in front.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/script/Registry.h"
#include "platform/ui/EnumCodec.h"
#include "platform/ui/RectTransform.h"

namespace sl {

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };
inline constexpr std::pair<CameraClearFlags, const char*> kClearFlagNames[] = {
    {CameraClearFlags::Skybox, "Skybox"},
    {CameraClearFlags::SolidColor, "SolidColor"},
    {CameraClearFlags::Depth, "Depth"},
    {CameraClearFlags::Nothing, "Nothing"}};
template <>
struct FieldCodec<CameraClearFlags>
    : NamedEnumCodec<CameraClearFlags, kClearFlagNames, std::size(kClearFlagNames)> {};

struct Ray {
    Vector3 origin, direction;
    Vector3 GetPoint(float d) const { return origin + direction * d; }
};

class Camera : public Component {
  public:
    float fieldOfView = 60;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    bool orthographic = false;
    float orthographicSize = 5;  // half the view's height in world units
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor{0.19f, 0.3f, 0.47f, 1};
    float depth = 0;  // cameras draw from low to high depth

    static Camera* main();
    static const std::vector<Camera*>& allCameras();  // enabled cameras, by depth

    float aspect() const;
    int pixelWidth() const;
    int pixelHeight() const;
    // OpenGL's conventions: view space looks down -z, clip space -1..1.
    Matrix4x4 worldToCameraMatrix() const;
    Matrix4x4 projectionMatrix() const;
    Matrix4x4 viewProjection() const { return projectionMatrix() * worldToCameraMatrix(); }

    Vector3 WorldToViewportPoint(Vector3 p) const;
    Vector3 WorldToScreenPoint(Vector3 p) const;
    Vector3 ViewportToWorldPoint(Vector3 v) const;
    Vector3 ScreenToWorldPoint(Vector3 s) const;
    Ray ScreenPointToRay(Vector2 s) const;
    // An axis-aligned box in world space is at least partly in view.
    bool SeesBox(Vector3 min, Vector3 max) const;

    void OnEnable() override;
    void OnDisable() override;
    static void Describe(TypeBuilder<Camera>& t);
};

// Matrices the renderer and the camera share.
Matrix4x4 PerspectiveMatrix(float fovYDegrees, float aspect, float nearZ, float farZ);
Matrix4x4 OrthographicMatrix(float halfHeight, float aspect, float nearZ, float farZ);
Vector3 TransformHomogeneous(const Matrix4x4& m, Vector3 p, float* w = nullptr);

}  // namespace sl
