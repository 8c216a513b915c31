#include "platform/render/RenderSystem.h"

#include <epoxy/gl.h>
#include <stb_image_write.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <optional>
#include <unordered_map>

#include "platform/core/LogFormat.h"
#include "platform/core/Resources.h"
#include "platform/core/Settle.h"
#include "platform/input/DeviceEvents.h"
#include "platform/render/Camera.h"
#include "platform/render/FontAtlas.h"
#include "platform/render/GlPrograms.h"
#include "platform/render/Lighting.h"
#include "platform/render/PictureLoader.h"
#include "platform/render/Screen.h"
#include "platform/window/Window.h"

namespace sl {

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kMenuFramePeriod = 1.0 / 30;  // decoration needs no more
constexpr double kSettledWakePeriod = 0.25;    // clocks and timers on screen still tick

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ebo = 0;
    GLsizei indexCount = 0;
    std::shared_ptr<const Mesh> keep;  // the mesh outlives its GPU copy
};

struct Texture {
    GLuint id = 0;
    int w = 0, h = 0;
    bool opaque = false;  // every pixel
};

}  // namespace

struct RenderSystem::Impl {
    std::unique_ptr<Window> window;
    std::unique_ptr<DeviceEvents> events;
    GLuint lit = 0, litPlain = 0, sky = 0, quad = 0, ui = 0, uiSquare = 0;
    GLuint skyVao = 0, skyVbo = 0, skyEbo = 0;
    size_t skyIndexCount = 0;
    GLuint instanceBuf = 0;
    GLuint quadVao = 0, quadVbo = 0, quadEbo = 0;
    GLuint uiVao = 0, uiVbo = 0, uiEbo = 0;
    Texture white, atlas, particle, checker;
    std::unordered_map<const Mesh*, GpuMesh> meshes;
    std::unordered_map<std::string, Texture> textures;
    std::unordered_map<std::string, GLint> uniforms;
    bool firstFrame = true;                       // until the first frame is shown
    std::vector<std::string> firstFramePictures;  // the pictures it loaded, in order
    // A copy of the last picture, for a screen that mostly stands still: a frame puts it back,
    // redraws only what changed and copies that part into it again.
    GLuint keptFbo = 0, keptColor = 0;
    int keptW = 0, keptH = 0;
    bool windowMultisampled = false;

    // Ready for a w x h frame; false when it was just made (nothing in it yet) or cannot be.
    bool KeptPictureReady(int w, int h, bool& usable) {
        usable = !windowMultisampled;
        if (!usable) return false;
        if (keptFbo && keptW == w && keptH == h) return true;
        DropKeptPicture();
        glGenFramebuffers(1, &keptFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, keptFbo);
        glGenRenderbuffers(1, &keptColor);
        glBindRenderbuffer(GL_RENDERBUFFER, keptColor);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, keptColor);
        usable = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (!usable) {
            DropKeptPicture();
            return false;
        }
        keptW = w;
        keptH = h;
        return false;
    }

    void DropKeptPicture() {
        if (!keptFbo) return;
        glDeleteFramebuffers(1, &keptFbo);
        glDeleteRenderbuffers(1, &keptColor);
        keptFbo = keptColor = 0;
        keptW = keptH = 0;
    }

    GLint U(GLuint prog, const char* name) {
        std::string key = std::to_string(prog) + name;
        auto it = uniforms.find(key);
        if (it != uniforms.end()) return it->second;
        return uniforms[key] = glGetUniformLocation(prog, name);
    }

    // A texture of `levels` (the full size first, then a mipmap chain when there is more than
    // one); no levels: storage only, filled later.
    Texture MakeTexture(int w, int h, const std::vector<std::vector<uint8_t>>& levels, bool repeat) {
        Texture t{0, w, h};
        glGenTextures(1, &t.id);
        glBindTexture(GL_TEXTURE_2D, t.id);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // The filter is set first: told of no mipmaps, the driver makes room for one level
        // only (the font atlas: 4 MiB, not 5.3 MiB cleared).
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                        levels.size() > 1 ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
        if (levels.size() <= 1) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     levels.empty() ? nullptr : levels[0].data());
        // Levels made on the CPU (PictureLoader): a software renderer spends tens of
        // milliseconds a picture generating them itself.
        for (size_t i = 1, lw = size_t(w), lh = size_t(h); i < levels.size(); ++i) {
            lw = std::max<size_t>(1, lw / 2);
            lh = std::max<size_t>(1, lh / 2);
            glTexImage2D(GL_TEXTURE_2D, GLint(i), GL_RGBA8, GLsizei(lw), GLsizei(lh), 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, levels[i].data());
        }
        return t;
    }

    // A content picture, loaded on first use; a missing one draws white, said once.
    const Texture& TextureFor(const std::string& key, bool repeat) {
        if (key == "#atlas") return atlas;
        if (key == "#particle") return particle;
        if (key == "#checker") return checker;
        if (key.empty() || key == "#white") return white;
        std::string cacheKey = (repeat ? "r:" : "c:") + key;
        if (auto it = textures.find(cacheKey); it != textures.end()) return it->second;
        Texture t = white;
        auto path = Resources::ContentPath(key);
        DecodedPicture pixels;
        if (path) pixels = PictureLoader::Get().Take(key, *path);
        if (path && pixels.ok()) {
            t = MakeTexture(pixels.width, pixels.height, pixels.levels, repeat);
            t.opaque = pixels.opaque;
        } else {
            Log::Warningf("picture \"{}\" cannot be loaded ({}); drawn plain", key,
                          path ? pixels.error : "not inside the content folder");
        }
        if (firstFrame && path) firstFramePictures.push_back(key);
        return textures[cacheKey] = t;
    }

    GpuMesh& MeshFor(const std::shared_ptr<const Mesh>& mesh) {
        const Mesh* m = mesh.get();
        auto it = meshes.find(m);
        if (it != meshes.end()) return it->second;
        GpuMesh g;
        g.keep = mesh;
        glGenVertexArrays(1, &g.vao);
        glBindVertexArray(g.vao);
        glGenBuffers(1, &g.vbo);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m->vertices.size() * sizeof(Vertex)), m->vertices.data(),
                     GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<void*>(offsetof(Vertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<void*>(offsetof(Vertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<void*>(offsetof(Vertex, uv)));
        glGenBuffers(1, &g.ebo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m->indices.size() * sizeof(uint32_t)),
                     m->indices.data(), GL_STATIC_DRAW);
        for (GLuint a = 3; a <= 10; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribDivisor(a, 1);
        }
        g.indexCount = GLsizei(m->indices.size());
        glBindVertexArray(0);
        return meshes[m] = g;
    }

    void PointInstances(size_t first) {
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuf);
        size_t base = first * sizeof(MeshInstance);
        for (int i = 0; i < 4; ++i)
            glVertexAttribPointer(
                GLuint(3 + i), 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance),
                reinterpret_cast<void*>(base + offsetof(MeshInstance, model) + size_t(i) * 16));
        for (int i = 0; i < 3; ++i)
            glVertexAttribPointer(
                GLuint(7 + i), 3, GL_FLOAT, GL_FALSE, sizeof(MeshInstance),
                reinterpret_cast<void*>(base + offsetof(MeshInstance, normal) + size_t(i) * 12));
        glVertexAttribPointer(10, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance),
                              reinterpret_cast<void*>(base + offsetof(MeshInstance, color)));
    }

    void UploadAtlasRows(int y0, int y1) {
        if (y1 <= y0) return;
        glBindTexture(GL_TEXTURE_2D, atlas.id);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y0, FontAtlas::kSize, y1 - y0, GL_RGBA, GL_UNSIGNED_BYTE,
                        FontAtlas::Get().pixels().data() + size_t(y0) * FontAtlas::kSize * 4);
    }

    void UploadAtlas() {
        FontAtlas& a = FontAtlas::Get();
        if (!a.dirty()) return;
        UploadAtlasRows(a.dirtyY0(), a.dirtyY1());
        a.ClearDirty();
    }
};

std::string RenderSystem::NoDisplayMessage(const std::string& why) {
    return Window::NoDisplayMessage(why);
}

const char* RenderSystem::HeadlessScreenshotMessage() {
    return "--screenshot needs the window and cannot be used with --headless; take it in a virtual display: "
           "xvfb-run -s \"-screen 0 1280x720x24\" stuntlane --frames 30 --screenshot shot.png";
}

RenderSystem::RenderSystem() : impl_(std::make_unique<Impl>()) {}

std::unique_ptr<RenderSystem> RenderSystem::Create(const RenderOptions& options, std::string& error) {
    std::unique_ptr<Window> window = Window::Open(options, error);
    if (!window) return nullptr;
    return Create(std::move(window), error);
}

std::unique_ptr<RenderSystem> RenderSystem::Create(std::unique_ptr<Window> window, std::string& error) {
    std::unique_ptr<RenderSystem> r(new RenderSystem());
    Impl& d = *r->impl_;
    d.window = std::move(window);

    std::string err;
    d.lit = gl::Program(gl::kLitVs, gl::kLitFs, err);
    if (d.lit) d.litPlain = gl::Program(gl::kLitVs, gl::kLitPlainFs, err);
    if (d.litPlain) d.sky = gl::Program(gl::kSkyVs, gl::kSkyFs, err);
    if (d.sky) d.quad = gl::Program(gl::kQuadVs, gl::kQuadFs, err);
    if (d.quad) d.ui = gl::Program(gl::kUiVs, gl::kUiFs, err);
    if (d.ui) d.uiSquare = gl::Program(gl::kUiSquareVs, gl::kUiSquareFs, err);
    if (!d.uiSquare) {
        error = "stuntlane: the renderer's shaders do not build on this OpenGL: " + err;
        return nullptr;
    }
    {
        GLint samples = 0;
        glGetIntegerv(GL_SAMPLES, &samples);
        d.windowMultisampled = samples > 1;
    }
    glGenBuffers(1, &d.instanceBuf);
    d.white = d.MakeTexture(1, 1, {{255, 255, 255, 255}}, true);
    // Allocated empty: only the part of the atlas in use is sent, now and as glyphs are set.
    d.atlas = d.MakeTexture(FontAtlas::kSize, FontAtlas::kSize, {}, false);
    d.UploadAtlasRows(0, FontAtlas::Get().usedRows());
    FontAtlas::Get().ClearDirty();
    {
        // A soft round spot for particles without a picture of their own.
        constexpr int n = 64;
        std::vector<uint8_t> spot(n * n * 4, 255);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                float dx = (float(x) + 0.5f) / n * 2 - 1, dy = (float(y) + 0.5f) / n * 2 - 1;
                float a = std::clamp(1 - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
                spot[size_t(y * n + x) * 4 + 3] = uint8_t(std::lround(a * a * (3 - 2 * a) * 255));
            }
        d.particle = d.MakeTexture(n, n, MipChain(std::move(spot), n, n), false);
        // A test pattern, for trying textured materials without a picture file.
        std::vector<uint8_t> check(n * n * 4, 255);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
                for (int c = 0; c < 3; ++c)
                    check[size_t(y * n + x) * 4 + size_t(c)] = ((x / 8 + y / 8) % 2) ? 235 : 150;
        d.checker = d.MakeTexture(n, n, MipChain(std::move(check), n, n), true);
    }
    auto vaoFor = [](GLuint& vao, GLuint& vbo, GLuint& ebo) {
        glGenVertexArrays(1, &vao);
        glBindVertexArray(vao);
        glGenBuffers(1, &vbo);
        glGenBuffers(1, &ebo);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
    };
    vaoFor(d.quadVao, d.quadVbo, d.quadEbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex), reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex), reinterpret_cast<void*>(12));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(SpriteVertex), reinterpret_cast<void*>(20));
    vaoFor(d.skyVao, d.skyVbo, d.skyEbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(SkyPoint), reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(SkyPoint), reinterpret_cast<void*>(8));
    {
        std::vector<uint32_t> idx;
        for (uint32_t row = 0; row + 1 < kSkyRows; ++row)
            for (uint32_t c = 0; c + 1 < kSkyColumns; ++c) {
                uint32_t a = row * kSkyColumns + c, b = a + kSkyColumns;
                idx.insert(idx.end(), {a, a + 1, b + 1, a, b + 1, b});
            }
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * 4), idx.data(), GL_STATIC_DRAW);
        d.skyIndexCount = idx.size();
    }
    vaoFor(d.uiVao, d.uiVbo, d.uiEbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(8));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(UiVertex), reinterpret_cast<void*>(16));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(20));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 1, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(36));
    glBindVertexArray(0);

    RenderSystem* self = r.get();
    r->builder_.textureSize = [self](const std::string& key) {
        const Texture& t = self->impl_->TextureFor(key, false);
        return Vector2(float(t.w), float(t.h));
    };
    r->builder_.textureOpaque = [self](const std::string& key) {
        return self->impl_->TextureFor(key, false).opaque;
    };
    d.events = std::make_unique<DeviceEvents>(*d.window, [self] { self->force_ = true; });
    Log::Infof("window {}", d.window->Describe());
    return r;
}

RenderSystem::~RenderSystem() {
    Impl& d = *impl_;
    d.events.reset();
    if (d.window) {
        for (auto& [m, g] : d.meshes) {
            glDeleteVertexArrays(1, &g.vao);
            glDeleteBuffers(1, &g.vbo);
            glDeleteBuffers(1, &g.ebo);
        }
        for (auto& [k, t] : d.textures)
            if (t.id != d.white.id) glDeleteTextures(1, &t.id);
    }
}

void RenderSystem::OnSceneUnloading() {
    RenderSettings::Reset();
    // Meshes of the old scene that nothing uses any more go, with their GPU copies.
    Impl& d = *impl_;
    for (auto it = d.meshes.begin(); it != d.meshes.end();) {
        // Held by the GPU list and the mesh library only (or less): nothing draws it.
        if (it->second.keep.use_count() <= 2) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ebo);
            it = d.meshes.erase(it);
        } else {
            ++it;
        }
    }
    MeshLibrary::Trim();
    force_ = true;
}

void RenderSystem::SetFullscreen(bool on) {
    impl_->window->SetFullscreen(on);
    force_ = true;
}

bool RenderSystem::fullscreen() const {
    return impl_->window->fullscreen();
}

const std::vector<std::string>& RenderSystem::firstFramePictures() const {
    static const std::vector<std::string> none;
    return impl_->firstFrame ? none : impl_->firstFramePictures;
}

const Window& RenderSystem::window() const {
    return *impl_->window;
}

namespace {
// This thread's CPU time in ms (0 where it cannot be read): benchmarks sum it, since under load
// the wall-clock timings of a frame are mostly other programs' turns.
double ThreadCpuMs() {
#if defined(CLOCK_THREAD_CPUTIME_ID) && !defined(__EMSCRIPTEN__)
    timespec ts{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts) == 0)
        return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) * 1e-6;
#endif
    return 0;
}
}  // namespace

void RenderSystem::Draw() {
    double cpu0 = ThreadCpuMs();
    auto t0 = Clock::now();
    builder_.Build(frame_);
    auto t1 = Clock::now();
    stats_.prepareMs = std::chrono::duration<double, std::milli>(t1 - t0).count();
    stats_.drawCalls = frame_.drawCalls();
    stats_.instances = frame_.instances.size();
    stats_.uiVertices = frame_.uiVertices.size();
    uint64_t h = frame_.Hash();
    bool hidden = impl_->window->minimized();
    stats_.skipped = (h == lastHash_ && !force_) || hidden;
    if (stats_.skipped) {
        ++stats_.framesSkipped;
        stats_.submitMs = 0;
        // Settled, nothing moves that a copy would save redrawing: its memory goes back, and
        // the next frame drawn is drawn whole.
        if (Settle::settled() && impl_->keptFbo) {
            impl_->DropKeptPicture();
            tracker_.Forget();
        }
        return;
    }
    lastHash_ = h;
    // A menu mostly stands still: only what changed is drawn again, over a copy of the last
    // picture.
    Impl& d = *impl_;
    bool kept = false;
    std::optional<PixelRect> clip;
#ifdef __EMSCRIPTEN__
    // A browser canvas takes no copy put back onto it (it may be multisampled, and it is handed
    // over cleared each frame): there every frame drawn is drawn whole.
    constexpr bool kRedrawInPart = false;
#else
    constexpr bool kRedrawInPart = true;
#endif
    if (kRedrawInPart && Settle::enabled()) {
        bool ready = d.KeptPictureReady(frame_.width, frame_.height, kept);
        textureIds_.clear();
        for (const QuadBatch& b : frame_.uiBatches) textureIds_.push_back(d.TextureFor(b.texture, false).id);
        clip = tracker_.Changed(frame_, frame_.WorldHash(), textureIds_);
        if (!ready || force_) clip.reset();
    } else {
        d.DropKeptPicture();
        tracker_.Forget();
    }
    force_ = false;
    if (clip) ++stats_.framesRedrawnInPart;
    stats_.pixelsRedrawn +=
        clip ? double(clip->area()) / std::max(1.0, double(frame_.width) * frame_.height) : 1.0;
    Submit(frame_, kept, clip ? &*clip : nullptr);
    auto t2 = Clock::now();
    impl_->window->SwapBuffers();
    if (impl_->firstFrame) {
        impl_->firstFrame = false;
        // What was decoded ahead for it and not used is not kept.
        PictureLoader::Get().DropUntaken();
    }
    stats_.submitMs = std::chrono::duration<double, std::milli>(t2 - t1).count();
    ++stats_.framesDrawn;
    stats_.prepareMsTotal += stats_.prepareMs;
    stats_.submitMsTotal += stats_.submitMs;
    stats_.cpuMsTotal += ThreadCpuMs() - cpu0;
}

void RenderSystem::Submit(const FrameData& f, bool kept, const PixelRect* clip) {
    Impl& d = *impl_;
    d.UploadAtlas();
    auto copy = [&](GLuint from, GLuint to, const PixelRect& r) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
        glBlitFramebuffer(r.x0, r.y0, r.x1, r.y1, r.x0, r.y0, r.x1, r.y1, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    };
    const PixelRect whole{0, 0, f.width, f.height};
    // The window's own buffer is drawn in (a picture of another format would round its
    // blending differently); the kept copy puts back what a swap left undefined.
    if (kept && clip) copy(d.keptFbo, 0, whole);
    if (clip) {
        // Clears and draws alike stay inside it: each pixel there comes out as a whole redraw
        // would leave it, and the rest is the last frame's.
        glEnable(GL_SCISSOR_TEST);
        glScissor(clip->x0, clip->y0, clip->x1 - clip->x0, clip->y1 - clip->y0);
    }
    glViewport(0, 0, f.width, f.height);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // The view flips z (the world looks down +z, OpenGL down -z): outside faces wind clockwise.
    glFrontFace(GL_CW);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // Every instance of the frame in one upload.
    glBindBuffer(GL_ARRAY_BUFFER, d.instanceBuf);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(f.instances.size() * sizeof(MeshInstance)), nullptr,
                 GL_STREAM_DRAW);
    if (!f.instances.empty())
        glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(f.instances.size() * sizeof(MeshInstance)),
                        f.instances.data());
    if (!f.quadVertices.empty()) {
        glBindVertexArray(d.quadVao);
        glBindBuffer(GL_ARRAY_BUFFER, d.quadVbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(f.quadVertices.size() * sizeof(SpriteVertex)),
                     f.quadVertices.data(), GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(f.quadIndices.size() * 4), f.quadIndices.data(),
                     GL_STREAM_DRAW);
    }
    glActiveTexture(GL_TEXTURE0);
    for (const CameraPass& p : f.passes) {
        if (p.clear == int(CameraClearFlags::SolidColor)) {
            glClearColor(p.background.r, p.background.g, p.background.b, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        } else if (p.clear == int(CameraClearFlags::Depth)) {
            glClear(GL_DEPTH_BUFFER_BIT);
        } else if (p.clear == int(CameraClearFlags::Skybox)) {
            glClear(GL_DEPTH_BUFFER_BIT);
        }
        GLuint current = d.lit;
        // The sky goes in after the solid meshes, only where they left the far depth: the
        // pixels behind the ground are never shaded twice.
        auto drawSky = [&] {
            if (p.clear != int(CameraClearFlags::Skybox)) return;
            glUseProgram(d.sky);
            glBindVertexArray(d.skyVao);
            glBindBuffer(GL_ARRAY_BUFFER, d.skyVbo);
            glBufferData(GL_ARRAY_BUFFER, sizeof p.sky, p.sky, GL_STREAM_DRAW);
            glDepthMask(GL_FALSE);
            glDisable(GL_CULL_FACE);
            glDrawElements(GL_TRIANGLES, GLsizei(d.skyIndexCount), GL_UNSIGNED_INT, nullptr);
            glEnable(GL_CULL_FACE);
            glDepthMask(GL_TRUE);
            glUseProgram(current);
        };
        // Meshes with a picture and without share the pass's uniforms; each batch takes the
        // program that reads a texture only when it has one.
        for (GLuint prog : {d.litPlain, d.lit}) {
            glUseProgram(prog);
            glUniformMatrix4fv(d.U(prog, "uViewProj"), 1, GL_FALSE, p.viewProj.m);
            glUniform3f(d.U(prog, "uLightDir"), f.lightDir.x, f.lightDir.y, f.lightDir.z);
            glUniform3f(d.U(prog, "uLightColor"), f.lightColor.r, f.lightColor.g, f.lightColor.b);
            glUniform3f(d.U(prog, "uAmbient"), f.ambient.r, f.ambient.g, f.ambient.b);
            glUniform3f(d.U(prog, "uCamPos"), p.position.x, p.position.y, p.position.z);
            glUniform1i(d.U(prog, "uFogOn"), f.fog ? 1 : 0);
            glUniform3f(d.U(prog, "uFogColor"), f.fogColor.r, f.fogColor.g, f.fogColor.b);
            glUniform2f(d.U(prog, "uFog"), f.fogStart, f.fogEnd);
        }
        glUniform1i(d.U(d.lit, "uTex"), 0);
        bool blending = false;
        for (uint32_t i = p.firstBatch; i < p.firstBatch + p.batchCount; ++i) {
            const MeshBatch& b = f.batches[i];
            if (b.transparent && !blending) {
                drawSky();
                glEnable(GL_BLEND);
                glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
                glDepthMask(GL_FALSE);
                blending = true;
            }
            GLuint prog = b.texture.empty() ? d.litPlain : d.lit;
            if (prog != current) glUseProgram(current = prog);
            if (!b.texture.empty()) glBindTexture(GL_TEXTURE_2D, d.TextureFor(b.texture, true).id);
            glUniform1i(d.U(prog, "uUnlit"), b.unlit ? 1 : 0);
            glUniform2f(d.U(prog, "uTiling"), b.tiling.x, b.tiling.y);
            GpuMesh& gm = d.MeshFor(b.mesh);
            glBindVertexArray(gm.vao);
            d.PointInstances(b.first);
            glDrawElementsInstanced(GL_TRIANGLES, gm.indexCount, GL_UNSIGNED_INT, nullptr, GLsizei(b.count));
        }
        if (!blending) drawSky();
        if (p.quadBatchCount > 0) {
            glEnable(GL_BLEND);
            glDepthMask(GL_FALSE);
            glDisable(GL_CULL_FACE);
            glUseProgram(d.quad);
            glUniformMatrix4fv(d.U(d.quad, "uViewProj"), 1, GL_FALSE, p.viewProj.m);
            glUniform3f(d.U(d.quad, "uCamPos"), p.position.x, p.position.y, p.position.z);
            glUniform1i(d.U(d.quad, "uFogOn"), f.fog ? 1 : 0);
            glUniform3f(d.U(d.quad, "uFogColor"), f.fogColor.r, f.fogColor.g, f.fogColor.b);
            glUniform2f(d.U(d.quad, "uFog"), f.fogStart, f.fogEnd);
            glUniform1i(d.U(d.quad, "uTex"), 0);
            glBindVertexArray(d.quadVao);
            for (uint32_t i = p.firstQuadBatch; i < p.firstQuadBatch + p.quadBatchCount; ++i) {
                const QuadBatch& b = f.quadBatches[i];
                glBlendFunc(GL_SRC_ALPHA, b.additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
                glBindTexture(GL_TEXTURE_2D, d.TextureFor(b.texture, false).id);
                glDrawElements(GL_TRIANGLES, GLsizei(b.count), GL_UNSIGNED_INT,
                               reinterpret_cast<void*>(size_t(b.first) * 4));
            }
            glEnable(GL_CULL_FACE);
        }
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
    }

    // The canvases, over everything.
    if (!f.uiBatches.empty()) {
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        for (GLuint prog : {d.ui, d.uiSquare}) {
            glUseProgram(prog);
            glUniform2f(d.U(prog, "uScreen"), float(f.width), float(f.height));
            glUniform1i(d.U(prog, "uTex"), 0);
        }
        glBindVertexArray(d.uiVao);
        glBindBuffer(GL_ARRAY_BUFFER, d.uiVbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(f.uiVertices.size() * sizeof(UiVertex)), f.uiVertices.data(),
                     GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(f.uiIndices.size() * 4), f.uiIndices.data(),
                     GL_STREAM_DRAW);
        GLuint current = d.uiSquare;
        for (const QuadBatch& b : f.uiBatches) {
            // Most batches have no rounded corner: they skip working out the distance to one.
            bool rounded = false;
            for (uint32_t i = b.first; i < b.first + b.count && !rounded; ++i)
                rounded = f.uiVertices[f.uiIndices[i]].radius > 0;
            GLuint prog = rounded ? d.ui : d.uiSquare;
            if (prog != current) glUseProgram(current = prog);
            glBindTexture(GL_TEXTURE_2D, d.TextureFor(b.texture, false).id);
            glDrawElements(GL_TRIANGLES, GLsizei(b.count), GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(size_t(b.first) * 4));
        }
        glDisable(GL_BLEND);
        glEnable(GL_DEPTH_TEST);
    }
    glBindVertexArray(0);
    if (clip) glDisable(GL_SCISSOR_TEST);
    if (kept) copy(0, d.keptFbo, clip ? *clip : whole);
}

bool RenderSystem::TakeScreenshot(const std::string& path, std::string& error) {
    builder_.Build(frame_);
    Submit(frame_);
    tracker_.Forget();
    glFinish();
    int w = frame_.width, h = frame_.height;
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    // OpenGL reads bottom-up; PNG rows go top-down, and the picture is opaque.
    std::vector<uint8_t> rgb(size_t(w) * size_t(h) * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                rgb[(size_t(h - 1 - y) * size_t(w) + size_t(x)) * 3 + size_t(c)] =
                    px[(size_t(y) * size_t(w) + size_t(x)) * 4 + size_t(c)];
    if (!stbi_write_png(path.c_str(), w, h, 3, rgb.data(), w * 3)) {
        error = path + ": the screenshot cannot be written";
        return false;
    }
    force_ = true;
    Log::Infof("screenshot {}x{} written to {}", w, h, path);
    return true;
}

double RenderSystem::WaitForNextFrame() {
    // A scene whose decoration settles (a menu) runs at 30 frames a second; settled, with the
    // last frame unchanged, the loop sleeps until input or a few times a second for timers.
    if (!Settle::enabled()) return impl_->window->WaitForNextFrame();
    return impl_->window->WaitForNextFrame(kMenuFramePeriod,
                                           Settle::settled() && stats_.skipped ? kSettledWakePeriod : 0);
}

}  // namespace sl
