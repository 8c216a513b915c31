#include "platform/render/RenderSystem.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <unordered_map>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/FontAtlas.h"
#include "platform/render/Lighting.h"
#include "platform/render/Screen.h"
#include "platform/script/Resources.h"

namespace sl {

namespace {

using Clock = std::chrono::steady_clock;

// Shaders in the common subset of GLSL 3.30 and GLSL ES 3.00 (only the version line differs).
// Light and fog are worked out per vertex: the level's surfaces are flat, the light is the
// sun, and software renderers spend far less per pixel.
const char* kLitVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 iM0;
layout(location = 4) in vec4 iM1;
layout(location = 5) in vec4 iM2;
layout(location = 6) in vec4 iM3;
layout(location = 7) in vec3 iN0;
layout(location = 8) in vec3 iN1;
layout(location = 9) in vec3 iN2;
layout(location = 10) in vec4 iColor;
uniform mat4 uViewProj;
uniform vec2 uTiling;
uniform int uUnlit;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCamPos;
uniform int uFogOn;
uniform vec2 uFog;
out vec2 vUv;
out vec4 vColor;
out float vFog;
void main() {
    vec4 w = mat4(iM0, iM1, iM2, iM3) * vec4(aPos, 1.0);
    vUv = vec2(aUv.x, 1.0 - aUv.y) * uTiling;
    vec3 light = vec3(1.0);
    if (uUnlit == 0) {
        vec3 n = normalize(mat3(iN0, iN1, iN2) * aNormal);
        light = uAmbient * (0.8 + 0.2 * n.y) + uLightColor * max(dot(n, -uLightDir), 0.0);
    }
    vColor = vec4(iColor.rgb * light, iColor.a);
    vFog = uFogOn == 1 ? clamp((length(w.xyz - uCamPos) - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0) : 0.0;
    gl_Position = uViewProj * w;
}
)";

const char* kLitFs = R"(
precision mediump float;
in vec2 vUv;
in vec4 vColor;
in float vFog;
uniform sampler2D uTex;
uniform vec3 uFogColor;
out vec4 oColor;
void main() {
    vec4 c = vColor * texture(uTex, vUv);
    oColor = vec4(mix(c.rgb, uFogColor, vFog), c.a);
}
)";

const char* kSkyVs = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec3 aColor;
out vec3 vColor;
void main() {
    vColor = aColor;
    gl_Position = vec4(aPos, 0.9999, 1.0);
}
)";

const char* kSkyFs = R"(
precision mediump float;
in vec3 vColor;
out vec4 oColor;
void main() { oColor = vec4(vColor, 1.0); }
)";

const char* kQuadVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
out vec3 vWorld;
void main() {
    vUv = aUv;
    vColor = aColor;
    vWorld = aPos;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

const char* kQuadFs = R"(
precision mediump float;
in vec2 vUv;
in vec4 vColor;
in vec3 vWorld;
uniform sampler2D uTex;
uniform vec3 uCamPos;
uniform int uFogOn;
uniform vec3 uFogColor;
uniform vec2 uFog;
out vec4 oColor;
void main() {
    vec4 c = texture(uTex, vUv) * vColor;
    if (uFogOn == 1) {
        float d = length(vWorld - uCamPos);
        c.rgb = mix(c.rgb, uFogColor, clamp((d - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0));
    }
    oColor = c;
}
)";

const char* kUiVs = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aRect;
layout(location = 4) in float aRadius;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
out vec4 vRect;
out float vRadius;
void main() {
    vUv = aUv;
    vColor = aColor;
    vRect = aRect;
    vRadius = aRadius;
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kUiFs = R"(
precision mediump float;
in vec2 vUv;
in vec4 vColor;
in vec4 vRect;
in float vRadius;
uniform sampler2D uTex;
out vec4 oColor;
void main() {
    vec4 c = texture(uTex, vUv) * vColor;
    if (vRadius > 0.0) {
        vec2 q = abs(vRect.xy) - (vRect.zw - vec2(vRadius));
        float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - vRadius;
        c.a *= clamp(0.5 - d, 0.0, 1.0);
    }
    oColor = c;
}
)";

GLuint Compile(GLenum type, const char* body, std::string& err) {
    std::string src = std::string("#version 330 core\n") + body;
    GLuint s = glCreateShader(type);
    const char* p = src.c_str();
    glShaderSource(s, 1, &p, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        err = log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

GLuint Program(const char* vs, const char* fs, std::string& err) {
    GLuint v = Compile(GL_VERTEX_SHADER, vs, err);
    if (!v) return 0;
    GLuint f = Compile(GL_FRAGMENT_SHADER, fs, err);
    if (!f) return 0;
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        err = log;
        return 0;
    }
    return p;
}

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ebo = 0;
    GLsizei indexCount = 0;
    std::shared_ptr<const Mesh> keep;  // the mesh outlives its GPU copy
};

struct Texture {
    GLuint id = 0;
    int w = 0, h = 0;
};

KeyCode MapKey(SDL_Keycode k, SDL_Scancode sc) {
    if (k >= SDLK_a && k <= SDLK_z) return KeyCode(int(KeyCode::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return KeyCode(int(KeyCode::Alpha0) + (k - SDLK_0));
    switch (k) {
        case SDLK_SPACE:
            return KeyCode::Space;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return KeyCode::Return;
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return KeyCode::Escape;
        case SDLK_BACKSPACE:
            return KeyCode::Backspace;
        case SDLK_TAB:
            return KeyCode::Tab;
        case SDLK_LSHIFT:
            return KeyCode::LeftShift;
        case SDLK_RSHIFT:
            return KeyCode::RightShift;
        case SDLK_LCTRL:
            return KeyCode::LeftControl;
        case SDLK_RCTRL:
            return KeyCode::RightControl;
        case SDLK_UP:
            return KeyCode::UpArrow;
        case SDLK_DOWN:
            return KeyCode::DownArrow;
        case SDLK_LEFT:
            return KeyCode::LeftArrow;
        case SDLK_RIGHT:
            return KeyCode::RightArrow;
        case SDLK_F11:
            return KeyCode::F11;
        default:
            break;
    }
    return sc == SDL_SCANCODE_AC_BACK ? KeyCode::Escape : KeyCode::None;
}

}  // namespace

struct RenderSystem::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext gl = nullptr;
    bool vsync = false;
    bool fullscreen = false;
    GLuint lit = 0, sky = 0, quad = 0, ui = 0;
    GLuint skyVao = 0, skyVbo = 0, skyEbo = 0;
    size_t skyIndexCount = 0;
    GLuint instanceBuf = 0;
    GLuint quadVao = 0, quadVbo = 0, quadEbo = 0;
    GLuint uiVao = 0, uiVbo = 0, uiEbo = 0;
    Texture white, atlas, particle, checker;
    std::unordered_map<const Mesh*, GpuMesh> meshes;
    std::unordered_map<std::string, Texture> textures;
    std::unordered_map<int64_t, int> fingers;  // SDL finger -> our finger id
    std::vector<SDL_GameController*> pads;
    SDL_Sensor* accel = nullptr;
    Clock::time_point lastTick = Clock::now();
    double frameSeconds = 1.0 / 60.0;
    bool drewWithVsync = false;
    std::unordered_map<std::string, GLint> uniforms;

    GLint U(GLuint prog, const char* name) {
        std::string key = std::to_string(prog) + name;
        auto it = uniforms.find(key);
        if (it != uniforms.end()) return it->second;
        return uniforms[key] = glGetUniformLocation(prog, name);
    }

    Texture MakeTexture(int w, int h, const uint8_t* rgba, bool repeat, bool mipmaps) {
        Texture t{0, w, h};
        glGenTextures(1, &t.id);
        glBindTexture(GL_TEXTURE_2D, t.id);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
        if (mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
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
        int w = 0, h = 0, n = 0;
        uint8_t* pixels = path ? stbi_load(path->c_str(), &w, &h, &n, 4) : nullptr;
        if (pixels) {
            t = MakeTexture(w, h, pixels, repeat, true);
            stbi_image_free(pixels);
        } else {
            Log::Warningf("picture \"{}\" cannot be loaded ({}); drawn plain", key,
                          path ? stbi_failure_reason() : "not inside the content folder");
        }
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

    // Window pixels to drawable pixels, origin bottom-left.
    Vector2 ToScreen(int x, int y) {
        int ww = 1, wh = 1, dw = 1, dh = 1;
        SDL_GetWindowSize(window, &ww, &wh);
        SDL_GL_GetDrawableSize(window, &dw, &dh);
        float sx = float(dw) / float(std::max(1, ww)), sy = float(dh) / float(std::max(1, wh));
        return {float(x) * sx, float(dh) - float(y) * sy};
    }

    void UpdateScreenSize() {
        int dw = 0, dh = 0;
        SDL_GL_GetDrawableSize(window, &dw, &dh);
        Screen::SetSize(dw, dh);
        int ww = 1;
        SDL_GetWindowSize(window, &ww, nullptr);
        int display = SDL_GetWindowDisplayIndex(window);
        float ddpi = 0;
        if (display >= 0 && SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) == 0 && ddpi > 0)
            Screen::SetDpi(ddpi * float(dw) / float(std::max(1, ww)));
    }

    int FingerFor(int64_t sdlId, bool create) {
        if (auto it = fingers.find(sdlId); it != fingers.end()) return it->second;
        if (!create) return -1;
        int id = 1;
        for (bool taken = true; taken; ++id) {
            taken = false;
            for (auto& [k, v] : fingers)
                if (v == id) taken = true;
            if (!taken) break;
        }
        return fingers[sdlId] = id;
    }
};

std::string RenderSystem::NoDisplayMessage(const std::string& why) {
    return "stuntlane cannot open its window: " + why +
           "\nTo play without a window, run it headless:  stuntlane --headless --script FILE"
           "\nTo use a virtual display:                   xvfb-run -s \"-screen 0 1280x720x24\" stuntlane"
           "\nWithout any X server (EGL):                 SDL_VIDEODRIVER=offscreen stuntlane --frames N "
           "--screenshot FILE";
}

const char* RenderSystem::HeadlessScreenshotMessage() {
    return "--screenshot needs the window and cannot be used with --headless; take it in a virtual display: "
           "xvfb-run -s \"-screen 0 1280x720x24\" stuntlane --frames 30 --screenshot shot.png";
}

RenderSystem::RenderSystem() : impl_(std::make_unique<Impl>()) {}

std::unique_ptr<RenderSystem> RenderSystem::Create(const RenderOptions& options, std::string& error) {
    RenderOptions o = options;
    if (const char* s = std::getenv("SL_WINDOW_SIZE")) {
        int w = 0, h = 0;
        if (std::sscanf(s, "%dx%d", &w, &h) == 2 && w > 0 && h > 0) o.width = w, o.height = h;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = NoDisplayMessage(std::string("no display is available (SDL: ") + SDL_GetError() + ")");
        return nullptr;
    }
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR);
    std::unique_ptr<RenderSystem> r(new RenderSystem());
    Impl& d = *r->impl_;
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.hidden) flags |= SDL_WINDOW_HIDDEN;
    if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // Edges are smoothed by multisampling, except on software renderers (Mesa's llvmpipe under
    // Xvfb), where it costs most of a core: there only when SL_MSAA asks for it.
    int msaa = o.msaa;
    bool msaaAsked = false;
    if (const char* m = std::getenv("SL_MSAA")) msaa = std::max(0, std::atoi(m)), msaaAsked = true;
    for (int samples : {msaa, 0}) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples > 0 ? samples : 0);
        d.window = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width,
                                    o.height, flags);
        if (d.window) d.gl = SDL_GL_CreateContext(d.window);
        if (d.gl && samples > 0 && !msaaAsked) {
            std::string renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
            if (renderer.find("llvmpipe") != std::string::npos ||
                renderer.find("softpipe") != std::string::npos) {
                SDL_GL_DeleteContext(d.gl);
                d.gl = nullptr;
            }
        }
        if (d.gl) break;
        if (d.window) SDL_DestroyWindow(d.window);
        d.window = nullptr;
        if (samples == 0) break;
    }
    if (!d.window || !d.gl) {
        error =
            NoDisplayMessage(std::string("no OpenGL 3.3 window could be made (SDL: ") + SDL_GetError() + ")");
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    d.fullscreen = o.fullscreen;
    d.vsync = o.vsync && SDL_GL_SetSwapInterval(1) == 0;
    if (!o.vsync) SDL_GL_SetSwapInterval(0);
    SDL_DisplayMode mode;
    if (SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate >= 30)
        d.frameSeconds = 1.0 / mode.refresh_rate;
    d.UpdateScreenSize();

    std::string err;
    d.lit = Program(kLitVs, kLitFs, err);
    if (d.lit) d.sky = Program(kSkyVs, kSkyFs, err);
    if (d.sky) d.quad = Program(kQuadVs, kQuadFs, err);
    if (d.quad) d.ui = Program(kUiVs, kUiFs, err);
    if (!d.ui) {
        error = "stuntlane: the renderer's shaders do not build on this OpenGL: " + err;
        return nullptr;
    }
    glGenBuffers(1, &d.instanceBuf);
    const uint8_t whitePx[4] = {255, 255, 255, 255};
    d.white = d.MakeTexture(1, 1, whitePx, true, false);
    // Allocated empty: only the part of the atlas in use is sent, now and as glyphs are set.
    d.atlas = d.MakeTexture(FontAtlas::kSize, FontAtlas::kSize, nullptr, false, false);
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
        d.particle = d.MakeTexture(n, n, spot.data(), false, true);
        // A test pattern, for trying textured materials without a picture file.
        std::vector<uint8_t> check(n * n * 4, 255);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
                for (int c = 0; c < 3; ++c)
                    check[size_t(y * n + x) * 4 + size_t(c)] = ((x / 8 + y / 8) % 2) ? 235 : 150;
        d.checker = d.MakeTexture(n, n, check.data(), true, true);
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
        for (uint32_t r = 0; r + 1 < kSkyRows; ++r)
            for (uint32_t c = 0; c + 1 < kSkyColumns; ++c) {
                uint32_t a = r * kSkyColumns + c, b = a + kSkyColumns;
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

    // Device sensors: the first accelerometer, if the machine has one.
    for (int i = 0; i < SDL_NumSensors(); ++i)
        if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) {
            d.accel = SDL_SensorOpen(i);
            break;
        }

    RenderSystem* self = r.get();
    r->builder_.textureSize = [self](const std::string& key) {
        const Texture& t = self->impl_->TextureFor(key, false);
        return Vector2(float(t.w), float(t.h));
    };
    Input::SetEventPump([self] {
        Impl& d = *self->impl_;
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
                case SDL_QUIT:
                    if (Engine* eng = Engine::Current()) eng->Quit();
                    break;
                case SDL_WINDOWEVENT:
                    if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                        e.window.event == SDL_WINDOWEVENT_RESIZED)
                        d.UpdateScreenSize();
                    self->force_ = true;  // exposed, resized, moved: draw again
                    break;
                case SDL_KEYDOWN:
                case SDL_KEYUP: {
                    if (e.key.repeat) break;
                    KeyCode k = MapKey(e.key.keysym.sym, e.key.keysym.scancode);
                    if (k == KeyCode::F11 && e.type == SDL_KEYDOWN) self->SetFullscreen(!d.fullscreen);
                    if (k != KeyCode::None) Input::InjectKey(k, e.type == SDL_KEYDOWN);
                    break;
                }
                case SDL_MOUSEBUTTONDOWN:
                case SDL_MOUSEBUTTONUP: {
                    if (e.button.which == SDL_TOUCH_MOUSEID) break;  // touches come as fingers
                    int b = e.button.button == SDL_BUTTON_LEFT    ? 0
                            : e.button.button == SDL_BUTTON_RIGHT ? 1
                                                                  : 2;
                    Input::InjectMouse(d.ToScreen(e.button.x, e.button.y), b, e.type == SDL_MOUSEBUTTONDOWN);
                    break;
                }
                case SDL_MOUSEMOTION:
                    if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                    Input::InjectMouseMove(d.ToScreen(e.motion.x, e.motion.y));
                    break;
                case SDL_FINGERDOWN:
                case SDL_FINGERMOTION:
                case SDL_FINGERUP: {
                    int dw = 1, dh = 1;
                    SDL_GL_GetDrawableSize(d.window, &dw, &dh);
                    Vector2 p{e.tfinger.x * float(dw), (1 - e.tfinger.y) * float(dh)};
                    int id = d.FingerFor(int64_t(e.tfinger.fingerId), e.type != SDL_FINGERUP);
                    if (id < 0) break;
                    Input::InjectTouch(id, p, e.type != SDL_FINGERUP);
                    if (e.type == SDL_FINGERUP) d.fingers.erase(int64_t(e.tfinger.fingerId));
                    break;
                }
                case SDL_CONTROLLERDEVICEADDED:
                    if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which))
                        d.pads.push_back(pad);
                    break;
                case SDL_CONTROLLERBUTTONDOWN:
                case SDL_CONTROLLERBUTTONUP: {
                    static const std::pair<int, KeyCode> buttons[] = {
                        {SDL_CONTROLLER_BUTTON_A, KeyCode::JoystickButton0},
                        {SDL_CONTROLLER_BUTTON_B, KeyCode::JoystickButton1},
                        {SDL_CONTROLLER_BUTTON_X, KeyCode::JoystickButton2},
                        {SDL_CONTROLLER_BUTTON_Y, KeyCode::JoystickButton3},
                        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, KeyCode::JoystickButton4},
                        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, KeyCode::JoystickButton5},
                        {SDL_CONTROLLER_BUTTON_BACK, KeyCode::Escape}};
                    for (auto& [b, k] : buttons)
                        if (b == e.cbutton.button) Input::InjectKey(k, e.type == SDL_CONTROLLERBUTTONDOWN);
                    break;
                }
                case SDL_CONTROLLERAXISMOTION: {
                    float v = float(e.caxis.value) / 32767.0f;
                    if (std::fabs(v) < 0.2f) v = 0;  // the stick's dead zone
                    if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) Input::InjectAxis("Horizontal", v);
                    if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) Input::InjectAxis("Vertical", -v);
                    break;
                }
                case SDL_SENSORUPDATE:
                    if (d.accel && e.sensor.which == SDL_SensorGetInstanceID(d.accel)) {
                        // SDL reports m/s^2 against gravity; the game reads g along gravity.
                        const float g = SDL_STANDARD_GRAVITY;
                        Input::InjectSensorAcceleration(
                            {-e.sensor.data[0] / g, -e.sensor.data[1] / g, -e.sensor.data[2] / g});
                    }
                    break;
                default:
                    break;
            }
        }
    });
    Log::Infof("window {}x{} ({}), OpenGL {}, {}", Screen::width(), Screen::height(),
               SDL_GetCurrentVideoDriver(), reinterpret_cast<const char*>(glGetString(GL_VERSION)),
               reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    return r;
}

RenderSystem::~RenderSystem() {
    Input::SetEventPump(nullptr);
    Impl& d = *impl_;
    if (d.gl) {
        for (auto& [m, g] : d.meshes) {
            glDeleteVertexArrays(1, &g.vao);
            glDeleteBuffers(1, &g.vbo);
            glDeleteBuffers(1, &g.ebo);
        }
        for (auto& [k, t] : d.textures)
            if (t.id != d.white.id) glDeleteTextures(1, &t.id);
        SDL_GL_DeleteContext(d.gl);
    }
    for (auto* p : d.pads) SDL_GameControllerClose(p);
    if (d.accel) SDL_SensorClose(d.accel);
    if (d.window) SDL_DestroyWindow(d.window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR);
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
    Impl& d = *impl_;
    if (SDL_SetWindowFullscreen(d.window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) d.fullscreen = on;
    Screen::SetFullScreenState(d.fullscreen);
    d.UpdateScreenSize();
    force_ = true;
}

bool RenderSystem::fullscreen() const {
    return impl_->fullscreen;
}

void RenderSystem::Draw() {
    auto t0 = Clock::now();
    builder_.Build(frame_);
    auto t1 = Clock::now();
    stats_.prepareMs = std::chrono::duration<double, std::milli>(t1 - t0).count();
    stats_.drawCalls = frame_.drawCalls();
    stats_.instances = frame_.instances.size();
    stats_.uiVertices = frame_.uiVertices.size();
    uint64_t h = frame_.Hash();
    Uint32 flags = SDL_GetWindowFlags(impl_->window);
    bool hidden = (flags & SDL_WINDOW_MINIMIZED) != 0;
    stats_.skipped = (h == lastHash_ && !force_) || hidden;
    if (stats_.skipped) {
        ++stats_.framesSkipped;
        stats_.submitMs = 0;
        impl_->drewWithVsync = false;
        return;
    }
    lastHash_ = h;
    force_ = false;
    Submit(frame_);
    auto t2 = Clock::now();
    SDL_GL_SwapWindow(impl_->window);
    stats_.submitMs = std::chrono::duration<double, std::milli>(t2 - t1).count();
    impl_->drewWithVsync = impl_->vsync;
    ++stats_.framesDrawn;
}

void RenderSystem::Submit(const FrameData& f) {
    Impl& d = *impl_;
    d.UploadAtlas();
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
            glUseProgram(d.lit);
        };
        glUseProgram(d.lit);
        glUniformMatrix4fv(d.U(d.lit, "uViewProj"), 1, GL_FALSE, p.viewProj.m);
        glUniform3f(d.U(d.lit, "uLightDir"), f.lightDir.x, f.lightDir.y, f.lightDir.z);
        glUniform3f(d.U(d.lit, "uLightColor"), f.lightColor.r, f.lightColor.g, f.lightColor.b);
        glUniform3f(d.U(d.lit, "uAmbient"), f.ambient.r, f.ambient.g, f.ambient.b);
        glUniform3f(d.U(d.lit, "uCamPos"), p.position.x, p.position.y, p.position.z);
        glUniform1i(d.U(d.lit, "uFogOn"), f.fog ? 1 : 0);
        glUniform3f(d.U(d.lit, "uFogColor"), f.fogColor.r, f.fogColor.g, f.fogColor.b);
        glUniform2f(d.U(d.lit, "uFog"), f.fogStart, f.fogEnd);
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
            const Texture& tex = d.TextureFor(b.texture, true);
            glBindTexture(GL_TEXTURE_2D, tex.id);
            glUniform1i(d.U(d.lit, "uUnlit"), b.unlit ? 1 : 0);
            glUniform2f(d.U(d.lit, "uTiling"), b.tiling.x, b.tiling.y);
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
        glUseProgram(d.ui);
        glUniform2f(d.U(d.ui, "uScreen"), float(f.width), float(f.height));
        glUniform1i(d.U(d.ui, "uTex"), 0);
        glBindVertexArray(d.uiVao);
        glBindBuffer(GL_ARRAY_BUFFER, d.uiVbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(f.uiVertices.size() * sizeof(UiVertex)), f.uiVertices.data(),
                     GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(f.uiIndices.size() * 4), f.uiIndices.data(),
                     GL_STREAM_DRAW);
        for (const QuadBatch& b : f.uiBatches) {
            glBindTexture(GL_TEXTURE_2D, d.TextureFor(b.texture, false).id);
            glDrawElements(GL_TRIANGLES, GLsizei(b.count), GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(size_t(b.first) * 4));
        }
        glDisable(GL_BLEND);
        glEnable(GL_DEPTH_TEST);
    }
    glBindVertexArray(0);
}

bool RenderSystem::TakeScreenshot(const std::string& path, std::string& error) {
    builder_.Build(frame_);
    Submit(frame_);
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
    Impl& d = *impl_;
    // After a swap under vertical sync the display has already paced the frame, and a sleep
    // to the full period could miss the next refresh; some drivers (virtual displays) accept
    // vertical sync without waiting, so the loop is still held to most of the period.
    double period = d.frameSeconds * (d.drewWithVsync ? 0.75 : 1.0);
    auto due =
        d.lastTick + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(period));
    if (Clock::now() < due) std::this_thread::sleep_until(due);
    auto now = Clock::now();
    double dt = std::chrono::duration<double>(now - d.lastTick).count();
    d.lastTick = now;
    return std::clamp(dt, 0.0, 0.25);
}

}  // namespace sl
