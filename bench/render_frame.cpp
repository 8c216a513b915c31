// CPU time per frame spent preparing (gathering, culling, batching, laying out text) and
// submitting (OpenGL calls) a level-sized scene: 2,000 meshes of a level's kinds and
// materials, all in view, and 100 widgets, with 100 of the meshes moving every frame; and
// the draw calls it takes. Needs a window: under X (Xvfb) or, without one, SDL's offscreen
// driver (set here when DISPLAY is empty). Without either it measures the preparation only.
// 100 widgets: 50 rounded buttons with labels and 50 filled gauges.
// Usage: bench_render_frame [FRAMES] [--screenshot FILE]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/anim/AnimSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/input/InputSystem.h"
#include "platform/render/Camera.h"
#include "platform/render/FrameBuilder.h"
#include "platform/render/Lighting.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"

using namespace sl;
using Clock = std::chrono::steady_clock;

namespace {

struct Stats {
    double median, p95;
};

// The 95th percentile is the value at 95 % of the sorted length: index 285 of 300, or 9 of 10. The
// copy is sorted, and v must not be empty because size() - 1 would wrap.
Stats Summarise(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v[std::min(v.size() - 1, v.size() * 95 / 100)]};
}

// Neither the parse result nor the error text is looked at, so the descriptions passed in must be
// valid.
std::shared_ptr<const Mesh> MeshOf(const char* json) {
    Value v;
    std::string err;
    Value::Parse(json, v, err);
    return MeshLibrary::Get(v, err);
}

// A level's worth of pieces: ground strips, ramps, boxes, pipes, props and coins.
void BuildLevel(std::vector<Transform*>& movers) {
    const char* kinds[] = {
        R"("box")",
        R"({"shape": "box", "size": [4, 0.5, 3]})",
        R"({"shape": "wedge", "size": [3, 1.2, 3]})",
        R"({"shape": "cylinder", "radius": 0.3, "height": 2})",
        R"({"shape": "tube", "radius": 1.5, "innerRadius": 1.2, "length": 3, "axis": "x"})",
        R"({"shape": "sphere", "radius": 0.3, "segments": 16})",
        R"({"shape": "capsule", "radius": 0.2, "height": 1})",
        R"({"shape": "cylinder", "radius": 0.4, "height": 0.1, "axis": "z"})",
    };
    std::vector<std::shared_ptr<Material>> mats;
    const Color colors[] = {{0.6f, 0.45f, 0.3f}, {0.8f, 0.3f, 0.2f},  {0.9f, 0.75f, 0.2f},
                            {0.4f, 0.6f, 0.8f},  {0.5f, 0.5f, 0.55f}, {0.3f, 0.7f, 0.35f},
                            {1, 0.85f, 0.2f},    {0.7f, 0.4f, 0.8f}};
    for (auto c : colors) {
        auto m = std::make_shared<Material>();
        m->color = c;
        mats.push_back(m);
    }
    // Counts through both loops: the strips take 0 to 19 and the pieces go on from 20 up to 1999,
    // 2,000 objects in all.
    int n = 0;
    // Twenty ground strips of their own shape each: every one is a mesh of its own.
    for (int s = 0; s < 20; ++s, ++n) {
        // The second point rises by 0.2 per strip, from 0 to 3.8, which makes each description
        // different.
        std::string desc = R"({"shape": "ground", "points": [[0, 0], [3, )" + std::to_string(0.2 * s) +
                           R"(], [6, 0.5], [10, 0]], "depth": 6})";
        auto* go = GameObject::Create("Ground" + std::to_string(s));
        go->transform()->set_position({-100.0f + float(s) * 10, -2, 4});
        auto* r = go->AddComponent<MeshRenderer>();
        r->mesh.mesh = MeshOf(desc.c_str());
        r->sharedMaterial = mats[0];
    }
    for (; n < 2000; ++n) {
        auto* go = GameObject::Create("Piece" + std::to_string(n));
        // Lays the pieces out in 100 columns 2 apart and rows 1.2 apart: piece 250 stands in
        // column 50 of row 2, at x = 0 and y = 1.4.
        float x = -100 + float(n % 100) * 2.0f, y = float(n / 100) * 1.2f - 1;
        go->transform()->set_position({x, y, float(n % 7)});
        go->transform()->set_eulerAngles({0, float(n * 37 % 360), float(n % 11)});
        auto* r = go->AddComponent<MeshRenderer>();
        r->mesh.mesh = MeshOf(kinds[n % 8]);
        // The kind changes with every piece and the material with every eighth, so each run of 64
        // goes through all 64 pairings instead of tying one material to one kind.
        r->sharedMaterial = mats[size_t(n / 8) % mats.size()];
        // Only pieces whose number divides by 20, from 20 to 1980, move; the ground strips stay
        // put.
        if (n % 20 == 0) movers.push_back(go->transform());
    }
}

void BuildWidgets() {
    auto* canvasGo = GameObject::Create("Canvas");
    canvasGo->AddComponent<Canvas>();
    int made = 0;
    for (int i = 0; i < 50; ++i) {
        auto* b = GameObject::Create("Button" + std::to_string(i), canvasGo->transform());
        auto* rt = b->AddComponent<RectTransform>();
        rt->set_anchorMin({0, 0});
        rt->set_anchorMax({0, 0});
        rt->set_sizeDelta({110, 40});
        // Ten buttons to a row with a gap of 10 both ways: 120 - 110 across and 50 - 40 up.
        b->transform()->set_localPosition({70.0f + float(i % 10) * 120, 40.0f + float(i / 10) * 50, 0});
        auto* img = b->AddComponent<Image>();
        img->color = {0.2f, 0.6f, 0.3f, 0.9f};
        img->cornerRadius = 8;
        b->AddComponent<Button>();
        auto* l = GameObject::Create("Label", b->transform());
        auto* lrt = l->AddComponent<RectTransform>();
        lrt->SetInsets({4, 4}, {4, 4});
        auto* t = l->AddComponent<Text>();
        t->text = "Button " + std::to_string(i);
        t->fontSize = 18;
        t->alignment = TextAnchor::MiddleCenter;
        ++made;
    }
    // made is already 50 here, so the loop adds the gauges that bring the total to 100; they form
    // two rows of 25, split at 75.
    for (; made < 100; ++made) {
        auto* g = GameObject::Create("Gauge" + std::to_string(made), canvasGo->transform());
        auto* rt = g->AddComponent<RectTransform>();
        rt->set_sizeDelta({60, 60});
        g->transform()->set_localPosition({-560.0f + float(made % 25) * 46, made < 75 ? 310.0f : 250.0f, 0});
        auto* img = g->AddComponent<Image>();
        img->type = ImageType::Filled;
        // Alternates between the two fill methods, so the frame contains both kinds of partly
        // filled image.
        img->fillMethod = made % 2 ? FillMethod::Radial360 : FillMethod::Horizontal;
        img->color = {1, 0.8f, 0.3f, 1};
        img->set_fillAmount(0.6f);
    }
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 300;
    std::string shot;
    // Any argument other than --screenshot with a file after it is read as the frame count, and
    // text that is no number ends up as the minimum of 10.
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--screenshot" && i + 1 < argc)
            shot = argv[++i];
        else
            frames = std::max(10, std::atoi(argv[i]));
    }
    const char* display = std::getenv("DISPLAY");
    // Has to happen before the render system is created, since SDL picks its video driver when it
    // starts up. A driver already chosen in the environment is left alone.
    if ((!display || !*display) && !std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    Log::SetEcho(false);
    EngineOptions eo;
    eo.headless = false;
    Engine engine(eo);
    engine.AddSystem(std::make_unique<InputSystem>());
    engine.AddSystem(std::make_unique<UiSystem>());
    engine.AddSystem(std::make_unique<AnimSystem>());
    RenderOptions ro;
    ro.hidden = true;
    ro.vsync = false;
    std::string err;
    auto r = RenderSystem::Create(ro, err);
    // Taken before the move empties r, and null when creation failed; the rest of main tests it to
    // choose between drawing and preparing only.
    RenderSystem* render = r.get();
    if (r) engine.AddSystem(std::move(r));

    auto* cam = GameObject::Create("Main Camera");
    cam->set_tag("MainCamera");
    cam->transform()->set_position({0, 6, -110});
    cam->AddComponent<Camera>()->farClipPlane = 400;
    GameObject::Create("Sun")->AddComponent<Light>();
    RenderSettings::fog = true;
    std::vector<Transform*> movers;
    BuildLevel(movers);
    BuildWidgets();

    std::vector<double> prepare, submit, total;
    FrameBuilder headlessBuilder;
    FrameData headlessFrame;
    size_t draws = 0, instances = 0, triangles = 0;
    for (int f = 0; f < frames + 20; ++f) {
        // Odd frames lift the movers by 0.01 and even frames lower them, so they change every
        // frame without drifting away. This happens before the clock starts.
        for (size_t i = 0; i < movers.size(); ++i)
            movers[i]->set_position(movers[i]->position() + Vector3(0, 0.01f * float(f % 2 ? 1 : -1), 0));
        auto t0 = Clock::now();
        if (render) {
            render->ForceRedraw();
            engine.Step(1.0 / 60);
        } else {
            engine.Step(1.0 / 60);
            // Without a renderer the frame data is built here, inside the timed part, so the
            // whole-frame figure still covers the preparation.
            headlessBuilder.Build(headlessFrame);
        }
        double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        if (f < 20) continue;  // warm-up: textures, glyphs, GPU copies of the meshes
        total.push_back(ms);
        if (render) {
            prepare.push_back(render->stats().prepareMs);
            submit.push_back(render->stats().submitMs);
            // The counters are overwritten each frame, so the last frame's values are the ones
            // printed.
            draws = render->stats().drawCalls;
            instances = render->stats().instances;
            triangles = 0;
            // Three indices make a triangle. This adds up the renderers' whole meshes rather than
            // what was drawn; without a render system the total stays 0.
            for (MeshRenderer* m : MeshRenderer::All()) triangles += m->meshData()->indices.size() / 3;
        } else {
            draws = headlessFrame.drawCalls();
            instances = headlessFrame.instances.size();
        }
    }
    if (!render) {
        std::printf("no window (%s)\nthe preparation alone is timed by the whole-frame column\n",
                    err.c_str());
    }
    auto row = [](const char* what, const std::vector<double>& v) {
        // prepare and submit stay empty without a renderer; returning here drops their rows and
        // keeps Summarise from an empty vector.
        if (v.empty()) return;
        Stats s = Summarise(v);
        std::printf("  %-44s %8.3f %8.3f\n", what, s.median, s.p95);
    };
    std::printf("scene: 2000 meshes (20 ground strips, 8 kinds, 8 materials), 100 widgets; %d frames\n",
                frames);
    std::printf("  %-44s %8s %8s\n", "ms per frame", "median", "p95");
    row("prepare (gather, cull, batch, UI, hash)", prepare);
    row("submit (OpenGL calls, CPU side)", submit);
    row("whole frame (engine step with drawing)", total);
    std::printf("  draw calls: %zu (goal: at most 200)   mesh instances drawn: %zu   triangles: %zu\n", draws,
                instances, triangles);
    if (render)
        std::printf(
            "  (with Mesa's software renderer the submit column includes its vertex processing,\n"
            "   done on the calling thread; a GPU driver takes only the calls)\n");
    // A failed screenshot is reported but doesn't change the exit status.
    if (render && !shot.empty() && !render->TakeScreenshot(shot, err)) std::printf("%s\n", err.c_str());
    // The exit status reports the draw-call goal, 0 up to 200 calls and 1 above, so a script can
    // test it.
    return draws <= 200 ? 0 : 1;
}
