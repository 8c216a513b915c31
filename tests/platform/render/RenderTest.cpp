/*
 * Checks the way from scene objects to a drawable frame, almost wholly without a window. Tests
 * build objects through the fixture's helpers, let FrameBuilder turn them into a FrameData, and
 * then count or measure its mesh instances, batches and canvas vertices. Meshes, camera maths and
 * particles are also tested by themselves, the particles by stepping the fixture's engine through
 * time. The screen is set to 1280 x 720 for each test, and the expected pixel values rest on that
 * size. The last test alone asks for a real RenderSystem, and expects to be refused.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "TestSupport.h"
#include "platform/core/Random.h"
#include "platform/render/Camera.h"
#include "platform/render/FrameBuilder.h"
#include "platform/render/Interpolation.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"

namespace sl {
namespace {

// Takes JSON text, so a bare shape name needs its own quotes, as in R"("box")". A parse error is
// recorded as a failure, but the test goes on with whatever value is left.
Value Desc(const char* json) {
    Value v;
    std::string err;
    EXPECT_TRUE(Value::Parse(json, v, err)) << err;
    return v;
}

// The interpolation source is set through a static call and outlives a test's locals. Clearing it
// in the destructor keeps a lambda that captured such locals by reference from being called later,
// even when an ASSERT leaves the test early.
struct RenderTest : test::EngineFixture {
    RenderTest() { Screen::SetSize(1280, 720); }
    ~RenderTest() override { RenderInterpolation::SetSource(nullptr); }
    // With the default position and no rotation the camera looks along +z, so an object at the
    // origin is 10 units in front of it.
    Camera* MakeCamera(Vector3 at = {0, 0, -10}) {
        auto* go = GameObject::Create("Main Camera");
        go->set_tag("MainCamera");
        go->transform()->set_position(at);
        return go->AddComponent<Camera>();
    }
    // Without a material each renderer gets a new one of its own; pass the same pointer to several
    // renderers to have them share it. The mesh comes from the library, so equal descs share one.
    MeshRenderer* MakeRenderer(const char* mesh, Vector3 at, std::shared_ptr<Material> m = nullptr) {
        auto* go = GameObject::Create("R");
        go->transform()->set_position(at);
        auto* r = go->AddComponent<MeshRenderer>();
        std::string err;
        r->mesh.mesh = MeshLibrary::Get(Desc(mesh), err);
        EXPECT_TRUE(r->mesh.mesh) << err;
        r->sharedMaterial = m ? m : std::make_shared<Material>();
        return r;
    }
};

// Checks size and winding of each shape, then that equal descs share a mesh, then that bad descs
// are refused with a reason. The sizes follow from the parameters: the ground spans x 0..14, y
// from its bottom -3 to its highest point 2, which is 5, and its depth 4. The half tube of outer
// radius 2 is 4 wide but 2 deep.
TEST_F(RenderTest, MeshesHaveTheirSizeAndFaceOutwards) {
    struct Case {
        const char* desc;
        Vector3 size;
        // False for shapes where the test from the centre says nothing: a tube's inner wall faces
        // its axis, and a plane's centre lies in the plane itself.
        bool convex;  // every triangle faces away from the centre
    };
    const Case cases[] = {
        {R"("box")", {1, 1, 1}, true},
        {R"({"shape": "box", "size": [4, 1, 2]})", {4, 1, 2}, true},
        {R"({"shape": "wedge", "size": [4, 1.5, 2]})", {4, 1.5, 2}, true},
        {R"({"shape": "cylinder", "radius": 0.5, "height": 2, "axis": "x"})", {2, 1, 1}, true},
        {R"({"shape": "sphere", "radius": 2})", {4, 4, 4}, true},
        {R"({"shape": "capsule", "radius": 0.5, "height": 3})", {1, 3, 1}, true},
        {R"({"shape": "tube", "radius": 2, "innerRadius": 1, "length": 6, "axis": "z"})", {4, 4, 6}, false},
        {R"({"shape": "tube", "radius": 2, "innerRadius": 1.5, "length": 1, "arc": 180})", {4, 1, 2}, false},
        {R"({"shape": "plane", "size": [10, 4]})", {10, 0, 4}, false},
        {R"({"shape": "ground", "points": [[0, 0], [10, 2], [14, 1]], "depth": 4, "bottom": -3})",
         {14, 5, 4},
         false},
    };
    for (auto& c : cases) {
        std::string err;
        auto m = MeshLibrary::Get(Desc(c.desc), err);
        ASSERT_TRUE(m) << c.desc << ": " << err;
        Vector3 size = m->bounds.max - m->bounds.min;
        EXPECT_NEAR(size.x, c.size.x, 0.02) << c.desc;
        EXPECT_NEAR(size.y, c.size.y, 0.02) << c.desc;
        EXPECT_NEAR(size.z, c.size.z, 0.02) << c.desc;
        ASSERT_EQ(m->indices.size() % 3, 0u);
        int inward = 0;
        for (size_t t = 0; t < m->indices.size(); t += 3) {
            const Vector3 a = m->vertices[m->indices[t]].position,
                          b = m->vertices[m->indices[t + 1]].position,
                          d = m->vertices[m->indices[t + 2]].position;
            // The cross product points to the side from which a, b, d are to be seen. A triangle
            // without area gives a zero vector, which the small negative tolerance lets pass.
            Vector3 n = Vector3::Cross(b - a, d - a);
            // Counter-clockwise from the side the vertex normals point to.
            EXPECT_GE(Vector3::Dot(n, m->vertices[m->indices[t]].normal), -1e-6f)
                << c.desc << " triangle " << t / 3;
            // Compares the face normal with the direction from the bounds' centre to the
            // triangle's middle; a negative product means the triangle looks inwards.
            if (c.convex && Vector3::Dot(n, (a + b + d) / 3 - m->bounds.center()) < -1e-6f) ++inward;
        }
        EXPECT_EQ(inward, 0) << c.desc;
    }
    // The same desc is the same mesh (so its renderers batch together).
    std::string err;
    // Compares pointers, not contents. The two descs are parsed separately, so the library has to
    // recognise them by what they say.
    EXPECT_EQ(MeshLibrary::Get(Desc(R"({"shape": "box", "size": [4, 1, 2]})"), err),
              MeshLibrary::Get(Desc(R"({"shape": "box", "size": [4, 1, 2]})"), err));

    // Each pair is a bad desc and a part of the message it must give. The match is by substring,
    // so the rest of the wording may change, but these words may not.
    const std::pair<const char*, const char*> bad[] = {
        {R"("cube")", "unknown shape \"cube\""},
        {R"({"shape": "box", "size": [1, 0, 1]})", "sizes must be above 0"},
        {R"({"shape": "box", "radius": 1})", "unknown parameter \"radius\""},
        {R"({"shape": "tube", "radius": 1, "innerRadius": 2})", "\"innerRadius\" must be below \"radius\""},
        {R"({"shape": "ground", "points": [[0, 0]]})", "two [x, y] or more"},
        {R"({"shape": "ground", "points": [[0, 0], [1, 1]], "bottom": 0.5})", "below every point"},
        {R"({"shape": "cylinder", "axis": "w"})", "\"axis\" must be"},
    };
    for (auto& [desc, why] : bad) {
        std::string e;
        EXPECT_FALSE(MeshLibrary::Get(Desc(desc), e)) << desc;
        EXPECT_NE(e.find(why), std::string::npos) << desc << ": " << e;
    }
}

TEST_F(RenderTest, CameraPointsAndVisibility) {
    Camera* cam = MakeCamera();
    cam->fieldOfView = 60;
    EXPECT_EQ(Camera::main(), cam);
    struct Case {
        Vector3 world;
        Vector3 screen;
    };
    // Half the view's height at distance 10 is 10 * tan(30°), about 5.77; the 16:9 screen makes
    // half the width about 10.26. A point at these offsets lands exactly on the screen's edge.
    float halfH = 10 * std::tan(30 * kDeg2Rad), halfW = halfH * 1280.0f / 720.0f;
    // Screen y counts upwards from the bottom and z is the distance from the camera. In the last
    // case the distance is 20, where the view is twice as high, so 2 * halfH is again the top
    // edge, 720.
    const Case cases[] = {
        {{0, 0, 0}, {640, 360, 10}},
        {{halfW, halfH, 0}, {1280, 720, 10}},
        {{-halfW, -halfH, 0}, {0, 0, 10}},
        {{0, 2 * halfH, 10}, {640, 720, 20}},
    };
    for (auto& c : cases) {
        Vector3 s = cam->WorldToScreenPoint(c.world);
        EXPECT_NEAR(s.x, c.screen.x, 0.01);
        EXPECT_NEAR(s.y, c.screen.y, 0.01);
        EXPECT_NEAR(s.z, c.screen.z, 1e-4);
        // Takes the screen point back to the world, which works because its z still carries the
        // distance.
        Vector3 back = cam->ScreenToWorldPoint(s);
        EXPECT_NEAR((back - c.world).magnitude(), 0, 1e-3);
    }
    // The middle of the view, 3 units ahead of a camera at z -10, is z -7.
    EXPECT_NEAR((cam->ViewportToWorldPoint({0.5f, 0.5f, 3}) - Vector3(0, 0, -7)).magnitude(), 0, 1e-4);
    // The projection agrees with the screen points.
    float w;
    // After the division by w the view's right edge is at x = 1, the same edge that
    // WorldToScreenPoint puts at pixel 1280.
    Vector3 clip = TransformHomogeneous(cam->viewProjection(), {halfW, 0, 0}, &w);
    EXPECT_NEAR(clip.x / w, 1, 1e-4);

    auto* front = MakeRenderer(R"("box")", {0, 0, 0});
    auto* behind = MakeRenderer(R"("box")", {0, 0, -20});
    // The box reaches 0.5 to each side, so at its centre's depth this one starts 1 unit outside
    // the right edge, while the next one starts 0.1 inside it.
    auto* aside = MakeRenderer(R"("box")", {halfW + 1.5f, 0, 0});
    auto* edge = MakeRenderer(R"("box")", {halfW + 0.4f, 0, 0});
    EXPECT_TRUE(front->isVisible());
    EXPECT_FALSE(behind->isVisible());
    EXPECT_FALSE(aside->isVisible());
    EXPECT_TRUE(edge->isVisible()) << "half in view counts";
    cam->gameObject()->SetActive(false);
    EXPECT_FALSE(front->isVisible()) << "no camera, nothing visible";
    EXPECT_EQ(Camera::main(), nullptr);
}

// Spreads 2000 renderers over 4 meshes and 5 materials and checks how they are grouped, then what
// a recoloured, a see-through and an out-of-view renderer do to the groups.
TEST_F(RenderTest, ALevelDrawsInFewBatches) {
    MakeCamera({0, 0, -60})->farClipPlane = 500;
    const char* kinds[] = {R"("box")", R"({"shape": "wedge", "size": [2, 1, 1]})", R"("sphere")",
                           R"({"shape": "tube", "radius": 1, "innerRadius": 0.8, "axis": "x"})"};
    std::vector<std::shared_ptr<Material>> mats;
    for (int i = 0; i < 5; ++i) {
        mats.push_back(std::make_shared<Material>());
        mats.back()->color = {0.2f * float(i), 0.5f, 0.5f, 1};
    }
    mats[4]->texture = "#checker";
    std::vector<MeshRenderer*> all;
    // The kind changes with every renderer and the material after every four, so all 20 pairs
    // occur, 100 times each. The grid spans x -25..24 and y -10..9.5, which the camera 60 units
    // away has in view.
    for (int i = 0; i < 2000; ++i)
        all.push_back(MakeRenderer(kinds[i % 4], {float(i % 50) - 25, float(i / 50) * 0.5f - 10, 0},
                                   mats[size_t(i / 4) % 5]));
    FrameBuilder b;
    FrameData f;
    b.Build(f);
    EXPECT_EQ(f.instances.size(), 2000u);
    // Colours do not split batches; meshes and textures do: 4 meshes, plain or textured.
    EXPECT_EQ(f.batches.size(), 8u);
    EXPECT_LE(f.drawCalls(), 200u);

    // Recolouring one renderer gives it its own material without touching the others or
    // the batches; a see-through colour moves it to the sorted pass.
    all[0]->material()->color = {1, 0, 0, 1};
    // Numbers 0 and 20 both started with mats[0], since (20 / 4) % 5 is 0. Asking for material()
    // must have split number 0 off, and number 20 must still have the red value 0.
    EXPECT_NE(all[0]->sharedMaterial, all[4 * 5]->sharedMaterial);
    EXPECT_EQ(all[4 * 5]->sharedMaterial->color.r, 0.0f);
    all[1]->material()->color.a = 0.5f;
    all[2]->material()->color.a = 0.5f;
    // Moves the sphere to z 30, behind the wedge as seen from the camera at z -60, so the two
    // see-through ones have a clear order.
    all[2]->transform()->set_position({0, 0, 30});
    b.Build(f);
    EXPECT_EQ(f.instances.size(), 2000u);
    // The 8 opaque groups still have members, and the two see-through renderers add a batch each.
    // The check also guards the index arithmetic below.
    ASSERT_GE(f.batches.size(), 10u);
    const MeshBatch& far = f.batches[f.batches.size() - 2];
    const MeshBatch& near = f.batches.back();
    EXPECT_TRUE(far.transparent && near.transparent);
    // Elements 12, 13 and 14 of the model matrix hold the position, so 14 is z: the sphere at 30
    // must come before the wedge.
    EXPECT_EQ(f.instances[far.first].model[14], 30.0f) << "see-through ones go far to near";

    // Out of view: not gathered at all.
    for (auto* r : all) r->transform()->set_position(r->transform()->position() + Vector3(0, 0, -200));
    b.Build(f);
    EXPECT_EQ(f.instances.size(), 0u);
}

TEST_F(RenderTest, DrawingFollowsTheInterpolatedPose) {
    MakeCamera();
    auto* body = GameObject::Create("Body");
    auto* wheel = MakeRenderer(R"("box")", {1, 0, 0});
    // The true keeps the wheel where it is in the world, so it stays at x 1 while becoming the
    // body's child.
    wheel->transform()->SetParent(body->transform(), true);
    FrameBuilder b;
    FrameData f;
    b.Build(f);
    ASSERT_EQ(f.instances.size(), 1u);
    EXPECT_FLOAT_EQ(f.instances[0].model[12], 1) << "without a source it is drawn where it is";
    // Physics says the body is drawn half a metre behind where it is now.
    RenderInterpolation::SetSource([&](float, std::vector<InterpolatedPose>& out) {
        out.push_back({body->transform(), {-0.5f, 0, 0}, Quaternion::identity()});
    });
    b.Build(f);
    EXPECT_FLOAT_EQ(f.instances[0].model[12], 0.5f) << "what hangs below the body moves with it";
}

// Follows a one-shot effect to its end, then a looping one, then a steady rate with seeds. The
// checks depend on the sum of the steps taken so far, so a changed step shifts those after it.
TEST_F(RenderTest, ParticleBurstsLoopsAndEnds) {
    auto* go = GameObject::Create("FX");
    // Switched off while it is set up, so that playing on awake starts with these settings and not
    // the defaults.
    go->SetActive(false);
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->looping = false;
    ps->duration = 1;
    ps->rateOverTime = 0;
    ps->bursts = {{0, 10}, {0.5f, 5}};
    ps->startLifetime = {0.3f, 0.3f};
    ps->stopAction = StopAction::Destroy;
    Random::InitState(1);
    // Remembers the first number that seed 1 gives, then seeds again. If the particles drew from
    // the same source, the roll further down would be a later number of the sequence.
    uint64_t gameRoll = Random::Range(0, 1 << 30);
    Random::InitState(1);
    go->SetActive(true);  // plays on awake
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_EQ(ps->particleCount(), 10) << "a burst at 0 goes out at once";
    engine.StepSeconds(0.4);
    // At 0.4 s the first ten are dead, as they live 0.3 s. At 0.6 s the five sent out at 0.5 s are
    // still alive.
    EXPECT_EQ(ps->particleCount(), 0);
    engine.StepSeconds(0.2);
    EXPECT_EQ(ps->particleCount(), 5);
    EXPECT_EQ(uint64_t(Random::Range(0, 1 << 30)), gameRoll) << "effects draw on their own random source";
    // Ref tells whether the object still exists, which a plain pointer could not once the stop
    // action has destroyed it.
    Ref<GameObject> ref(go);
    engine.StepSeconds(0.3);  // 0.9 s: the particles are gone but the effect runs to 1 s
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_TRUE(ref);
    engine.StepSeconds(0.15);
    EXPECT_FALSE(ref) << "over and empty: its stop action destroyed it";

    // Looping: the bursts come back every cycle; Stop lets the living ones finish.
    auto* loop = GameObject::Create("Loop")->AddComponent<ParticleSystem>();
    loop->duration = 0.5f;
    loop->rateOverTime = 0;
    loop->bursts = {{0, 4}};
    // Living 10 s, no particle dies during the test, so the count is the number sent out: three
    // cycles of 4 make 12.
    loop->startLifetime = {10, 10};
    loop->Play();
    engine.StepSeconds(1.2);  // cycles start at 0, 0.5 and 1.0
    EXPECT_EQ(loop->particleCount(), 12);
    loop->Stop();
    EXPECT_FALSE(loop->isPlaying());
    engine.StepSeconds(1.0);
    EXPECT_EQ(loop->particleCount(), 12) << "stopping ends emission, not the particles";
    loop->gameObject()->SetActive(false);
    EXPECT_EQ(loop->particleCount(), 0) << "switching the object off clears it";

    // A rate emits evenly; the same seed gives the same particles.
    auto run = [&](int seed) {
        auto* p = GameObject::Create("Rate")->AddComponent<ParticleSystem>();
        p->seed = seed;
        p->rateOverTime = 50;
        p->startSpeed = {1, 3};
        p->Play();
        engine.StepSeconds(1.0);
        Vector3 first = p->particles().front().position;
        int n = p->particleCount();
        Object::Destroy(p->gameObject());
        return std::pair{n, first};
    };
    auto a = run(3), c = run(3), d = run(4);
    // One particle more or less is allowed, as the last one may fall on either side of the
    // one-second mark.
    EXPECT_NEAR(a.first, 50, 1);
    EXPECT_EQ(a.second, c.second);
    EXPECT_NE(a.second, d.second);
}

TEST_F(RenderTest, FillsAndTextBecomeCanvasGeometry) {
    auto* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    auto* bar = GameObject::Create("Bar", canvas->transform());
    bar->AddComponent<RectTransform>()->set_sizeDelta({200, 20});
    auto* img = bar->AddComponent<Image>();
    img->type = ImageType::Filled;
    img->fillMethod = FillMethod::Horizontal;
    img->set_fillAmount(0.25f);
    FrameBuilder b;
    FrameData f;
    b.Build(f);
    ASSERT_EQ(f.uiVertices.size(), 4u);
    float minX = 1e9f, maxX = -1e9f;
    for (auto& v : f.uiVertices) minX = std::min(minX, v.x), maxX = std::max(maxX, v.x);
    // The bar is 200 wide and centred on 1280 pixels, so it starts at 640 - 100 = 540; a quarter
    // of it ends 50 further on.
    EXPECT_FLOAT_EQ(minX, 540);
    EXPECT_FLOAT_EQ(maxX, 590) << "a quarter of 200 units from the left";
    img->fillMethod = FillMethod::Radial360;
    img->set_fillAmount(0.5f);
    b.Build(f);
    // Half a turn from the bottom: the centre, the bottom middle, two corners, the top middle.
    EXPECT_EQ(f.uiVertices.size(), 5u);
    img->set_fillAmount(0);
    b.Build(f);
    EXPECT_TRUE(f.uiVertices.empty()) << "an empty fill draws nothing";

    auto* label = GameObject::Create("Label", canvas->transform());
    label->AddComponent<RectTransform>()->set_sizeDelta({120, 200});
    auto* text = label->AddComponent<Text>();
    // The box is 120 wide, too narrow for this text at size 20 on one line. The bar's fill is
    // still 0, so the vertices measured below are the text's alone.
    text->text = "one two three four five six";
    text->fontSize = 20;
    b.Build(f);
    ASSERT_FALSE(f.uiVertices.empty()) << "the DejaVu fonts are installed (fonts-dejavu-core)";
    float top = -1e9f, bottom = 1e9f;
    for (auto& v : f.uiVertices) top = std::max(top, v.y), bottom = std::min(bottom, v.y);
    EXPECT_GT(top - bottom, 40) << "wrapped onto several lines";
    EXPECT_EQ(f.uiBatches.size(), 1u) << "plain images and text share the atlas";
}

// Round meshes far away are drawn with fewer segments; near ones, and shapes that are not
// round, as they are.
TEST_F(RenderTest, FarRoundMeshesAreDrawnCoarser) {
    // The far plane lies beyond the 410 units to which the shapes are moved later; otherwise they
    // would be left out instead of being drawn coarser.
    MakeCamera({0, 0, -10})->farClipPlane = 1000;
    auto* ball = MakeRenderer(R"({"shape": "sphere", "radius": 0.5})", {0, 0, 0});
    auto* box = MakeRenderer(R"("box")", {2, 0, 0});
    FrameBuilder b;
    FrameData f;
    // Triangles drawn of the batch whose mesh is of this shape.
    auto drawn = [&](const char* shape) {
        for (auto& batch : f.batches)
            if (batch.mesh->key.find(shape) != std::string::npos) return batch.mesh->indices.size() / 3;
        return size_t(0);
    };
    size_t full = ball->meshData()->indices.size() / 3;
    b.Build(f);
    EXPECT_EQ(drawn("sphere"), full) << "near: every segment shows";
    for (auto* r : {ball, box}) r->transform()->set_position(r->transform()->position() + Vector3(0, 0, 400));
    b.Build(f);
    EXPECT_GT(drawn("sphere"), 0u);
    EXPECT_LT(drawn("sphere"), full / 3) << "far: a few pixels across";
    // Six sides of two triangles.
    EXPECT_EQ(drawn("box"), 12u) << "a box stays a box";
}

// An opaque picture over the whole screen hides the world and the UI drawn before it; one that
// lets anything through (see-through, rounded, short of an edge, a picture with holes) does not.
TEST_F(RenderTest, AFullScreenOpaquePictureHidesWhatIsUnderIt) {
    MakeCamera();
    MakeRenderer(R"("box")", {0, 0, 0});
    auto* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    auto* badge = GameObject::Create("Badge", canvas->transform());
    badge->AddComponent<RectTransform>()->set_sizeDelta({50, 50});
    badge->AddComponent<Image>();
    auto* back = GameObject::Create("Backdrop", canvas->transform());
    auto* rt = back->AddComponent<RectTransform>();
    auto* img = back->AddComponent<Image>();
    img->sprite.path = "sprites/solid.png";
    FrameBuilder b;
    // Stands in for the knowledge of which pictures have no see-through pixels; here one path is
    // declared opaque.
    b.textureOpaque = [](const std::string& key) { return key == "sprites/solid.png"; };
    struct Case {
        const char* what;
        float alpha, radius;
        Vector2 anchorMax;
        const char* sprite;
        bool hides;
    } cases[] = {
        {"opaque, whole screen", 1, 0, {1, 1}, "sprites/solid.png", true},
        {"see-through", 0.9f, 0, {1, 1}, "sprites/solid.png", false},
        {"rounded corners", 1, 8, {1, 1}, "sprites/solid.png", false},
        {"short of the right edge", 1, 0, {0.99f, 1}, "sprites/solid.png", false},
        {"a picture with see-through pixels", 1, 0, {1, 1}, "sprites/holes.png", false},
    };
    for (const Case& c : cases) {
        // Anchors from corner to corner and no extra size stretch the picture over the whole
        // canvas. An anchor of 0.99 leaves about 13 of the 1280 pixels free on the right.
        rt->set_anchorMin({0, 0});
        rt->set_anchorMax(c.anchorMax);
        rt->set_sizeDelta({0, 0});
        img->color.a = c.alpha;
        img->cornerRadius = c.radius;
        img->sprite.path = c.sprite;
        // The backdrop drawn after the badge.
        badge->transform()->SetSiblingIndex(0);
        FrameData f;
        b.Build(f);
        EXPECT_EQ(f.instances.empty(), c.hides) << c.what;
        // A picture is one quad of 4 vertices, so 8 means badge and backdrop, and 4 the backdrop
        // alone.
        EXPECT_EQ(f.uiVertices.size(), c.hides ? 4u : 8u) << c.what;
    }
}

TEST_F(RenderTest, NoDisplayIsRefusedWithHowToPlay) {
    // SDL's dummy video driver has no OpenGL, as a machine without a display.
    const char* old = std::getenv("SDL_VIDEODRIVER");
    // Copied, because the pointer from getenv may no longer be valid once setenv has changed the
    // variable. An empty value is treated like an unset one when it is put back.
    std::string saved = old ? old : "";
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    std::string err;
    auto r = RenderSystem::Create(RenderOptions{}, err);
    if (saved.empty())
        unsetenv("SDL_VIDEODRIVER");
    else
        setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
    EXPECT_EQ(r, nullptr);
    // The message must name both ways on: running without a screen and running under a virtual
    // one.
    EXPECT_NE(err.find("--headless"), std::string::npos) << err;
    EXPECT_NE(err.find("xvfb-run"), std::string::npos) << err;
    EXPECT_NE(std::string(RenderSystem::HeadlessScreenshotMessage()).find("--headless"), std::string::npos);
    SDL_Quit();
}

}  // namespace
}  // namespace sl
