#pragma once
// The drawing, with what OpenGL ES 3.0 also has, in the window it opens (window/Window) whose
// events it has read into Input (input/DeviceEvents). Each frame it gathers the scene
// (FrameBuilder), skips the frame when it would look exactly like the last one, else draws
// the sky, the solid meshes in instanced batches, the see-through ones, particles and 3D
// labels, and the canvases on top.
//
//   std::string error;
//   auto render = RenderSystem::Create(RenderOptions{}, error);   // nullptr + error: no display
//   RenderSystem* r = render.get();
//   engine.AddSystem(std::move(render));
//   while (!engine.quitRequested()) engine.Step(r->WaitForNextFrame());
//   r->TakeScreenshot("shot.png", error);
#include <memory>
#include <string>
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/render/FrameBuilder.h"
#include "platform/render/RedrawTracker.h"
#include "platform/window/Window.h"

namespace sl {

using RenderOptions = WindowOptions;

struct RenderStats {
    double prepareMs = 0;  // gathering the frame on the CPU
    double submitMs = 0;   // handing it to OpenGL (CPU side)
    size_t drawCalls = 0;
    size_t instances = 0;
    size_t uiVertices = 0;
    bool skipped = false;  // the frame equalled the last one and was not drawn again
    uint64_t framesDrawn = 0, framesSkipped = 0;
    uint64_t framesRedrawnInPart = 0;              // of those drawn, the ones that redrew only what changed
    double pixelsRedrawn = 0;                      // over the frames drawn, in screens' worth
    double prepareMsTotal = 0, submitMsTotal = 0;  // over the frames drawn (benchmarks)
    double cpuMsTotal = 0;                         // the same, as this thread's CPU time
};

class RenderSystem : public EngineSystem {
  public:
    // What to tell a player when there is no display to open a window on.
    static std::string NoDisplayMessage(const std::string& why);
    // What --screenshot says when there is no window.
    static const char* HeadlessScreenshotMessage();

    // A window with its GL context, or nullptr with a message saying how to play instead.
    static std::unique_ptr<RenderSystem> Create(const RenderOptions& options, std::string& error);
    // The same in a window already open (Window::Opening), its context current on this thread.
    static std::unique_ptr<RenderSystem> Create(std::unique_ptr<Window> window, std::string& error);
    ~RenderSystem() override;
    const char* Name() const override { return "render"; }
    void Draw() override;
    void OnSceneUnloading() override;

    // Draws the current state and writes it to a PNG file.
    bool TakeScreenshot(const std::string& path, std::string& error);
    // Sleeps until the next frame is due when the display's vertical sync did not already
    // wait, and returns the real seconds since the last call (for Engine::Step).
    double WaitForNextFrame();
    void SetFullscreen(bool on);
    bool fullscreen() const;
    const Window& window() const;
    // Draws the next frame even if it looks like the last (after the window was uncovered).
    void ForceRedraw() { force_ = true; }
    const RenderStats& stats() const { return stats_; }
    // The pictures the first frame shown loaded, in the order it drew them (empty before it).
    const std::vector<std::string>& firstFramePictures() const;
    FrameBuilder& builder() { return builder_; }

    struct Impl;

  private:
    RenderSystem();
    // Draws `f` to the window; `kept`: into the kept picture first, only inside `clip` when set.
    void Submit(const FrameData& f, bool kept = false, const PixelRect* clip = nullptr);
    std::unique_ptr<Impl> impl_;
    FrameBuilder builder_;
    FrameData frame_;
    RenderStats stats_;
    RedrawTracker tracker_;
    std::vector<uint32_t> textureIds_;
    uint64_t lastHash_ = 0;
    bool force_ = true;
};

}  // namespace sl
