// The render-only copy of a figure: the parts of a body that look alike (see-through: all of
// them) become one mesh in the body's frame, and posed where the source stood, every vertex
// is where the source drew it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/PoseFigure.h"

namespace sl {
namespace {

std::shared_ptr<const Mesh> Box() {
    Value v("box");
    std::string err;
    auto m = MeshLibrary::Get(v, err);
    EXPECT_TRUE(m) << err;
    return m;
}

MeshRenderer* Part(Transform* body, Vector3 at, float degrees, Vector3 scale,
                   std::shared_ptr<Material> look) {
    GameObject* go = GameObject::Create("part", body);
    go->transform()->set_localPosition(at);
    go->transform()->set_localRotation(Quaternion::AngleAxis(degrees, Vector3::forward()));
    go->transform()->set_localScale(scale);
    auto* r = go->AddComponent<MeshRenderer>();
    r->mesh.desc = Value("box");
    r->mesh.mesh = Box();
    r->set_material(look);
    return r;
}

std::vector<Vector3> WorldVertices(const MeshRenderer& r) {
    std::vector<Vector3> out;
    for (const Vertex& v : r.meshData()->vertices) out.push_back(r.transform()->TransformPoint(v.position));
    return out;
}

struct PoseFigureTest : test::EngineFixture {};

TEST_F(PoseFigureTest, LikePartsOfABodyMergeAndLandWhereTheSourceDrewThem) {
    auto red = std::make_shared<Material>();
    red->color = {0.8f, 0.2f, 0.2f, 1};
    auto blue = std::make_shared<Material>();
    blue->color = {0.2f, 0.3f, 0.9f, 1};

    GameObject* bike = GameObject::Create("Bike");
    GameObject* body = GameObject::Create("body", bike->transform());
    body->transform()->set_position({2, 1, 0.5f});
    body->transform()->set_rotation(Quaternion::AngleAxis(30, Vector3::forward()));
    MeshRenderer* a = Part(body->transform(), {0.5f, 0, 0}, 0, {2, 0.5f, 1}, red);
    MeshRenderer* b = Part(body->transform(), {-0.5f, 0.2f, 0}, 90, {1, 1, 0.3f}, red);
    MeshRenderer* c = Part(body->transform(), {0, -0.4f, 0}, 0, {1, 1, 1}, blue);
    GameObject* rider = GameObject::Create("rider", bike->transform());
    GameObject* hips = GameObject::Create("hips", rider->transform());
    hips->transform()->set_position({2, 2, 0.5f});
    Part(hips->transform(), {0, 0.3f, 0}, 10, {1, 1, 1}, blue);

    // See-through: one colour, so the body's three parts are one mesh; solid: the two red
    // parts are one mesh and the blue one stays apart.
    struct Case {
        Color tint;
        size_t renderers;
        std::vector<MeshRenderer*> merged;
    } cases[] = {{{0.5f, 0.8f, 1, 0.35f}, 2, {a, b, c}}, {{1, 1, 1, 1}, 3, {a, b}}};
    for (const Case& k : cases) {
        PoseFigure figure;
        figure.Build(*bike, {"body", "rider/hips"}, k.tint, "Copy");
        EXPECT_EQ(figure.partCount(), 4u);
        EXPECT_EQ(figure.rendererCount(), k.renderers) << k.tint.a;

        figure.Pose(0, 2, 1, 0.5f, 30 * 0.01745329f);
        figure.Pose(1, 2, 2, 0.5f, 0);
        std::vector<Vector3> want;
        for (MeshRenderer* r : k.merged) {
            std::vector<Vector3> v = WorldVertices(*r);
            want.insert(want.end(), v.begin(), v.end());
        }
        const MeshRenderer* merged = nullptr;
        for (MeshRenderer* r : figure.root()->GetComponentsInChildren<MeshRenderer>())
            if (r->meshData()->vertices.size() == want.size()) merged = r;
        ASSERT_TRUE(merged) << k.tint.a;
        EXPECT_EQ(merged->sharedMaterial->transparent, k.tint.a < 1);
        EXPECT_EQ(merged->sharedMaterial->color, k.tint.a < 1 ? k.tint : red->color);
        std::vector<Vector3> got = WorldVertices(*merged);
        for (size_t i = 0; i < want.size(); ++i)
            EXPECT_NEAR((got[i] - want[i]).magnitude(), 0, 1e-4f) << "vertex " << i << ", alpha " << k.tint.a;
        // Normals stay unit length (a flattened part's are corrected by its scale).
        for (const Vertex& v : merged->meshData()->vertices) EXPECT_NEAR(v.normal.magnitude(), 1, 1e-4f);
        figure.Destroy();
    }
}

}  // namespace
}  // namespace sl
