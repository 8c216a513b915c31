/*
 * Holds the GLSL bodies and turns a pair of them into a linked program. Compile puts the
 * platform's version line in front of a body; Program compiles both stages, links them and reports
 * the first failure in err. Vertex inputs have their locations fixed in the text, so the vertex
 * setup must use those numbers, and what a fragment shader takes in must match its vertex shader's
 * outputs by name and type. Program needs a current GL context.
 */
#include "platform/render/GlPrograms.h"

namespace sl::gl {

// Light and fog are worked out per vertex: the level's surfaces are flat, the light is the
// sun, and software renderers spend far less per pixel.
const char* const kLitVs = R"(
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

// vUv arrives flipped and tiled from the vertex stage. Fog is mixed in after texturing and touches
// only the colour, so see-through surfaces keep their alpha; with fog off vFog is 0 and mix
// returns c.rgb.
const char* const kLitFs = R"(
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

// The same for meshes without a picture: no texture is read (it would be white).
const char* const kLitPlainFs = R"(
precision mediump float;
in vec4 vColor;
in float vFog;
uniform vec3 uFogColor;
out vec4 oColor;
void main() {
    oColor = vec4(mix(vColor.rgb, uFogColor, vFog), vColor.a);
}
)";

// Positions are already in clip space. With w 1 the depth 0.9999 stays just inside the far plane
// at 1, so the sky isn't clipped.
const char* const kSkyVs = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec3 aColor;
out vec3 vColor;
void main() {
    vColor = aColor;
    gl_Position = vec4(aPos, 0.9999, 1.0);
}
)";

const char* const kSkyFs = R"(
precision mediump float;
in vec3 vColor;
out vec4 oColor;
void main() { oColor = vec4(vColor, 1.0); }
)";

const char* const kQuadVs = R"(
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

// Fog is measured per pixel from the world position: with uFog (40, 220) a pixel 130 away gets
// (130 - 40) / 180 = 0.5, half fog colour.
const char* const kQuadFs = R"(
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

// Pixels count from the bottom left: on a screen 1920 wide, x 480 becomes 480 / 1920 * 2 - 1 =
// -0.5.
const char* const kUiVs = R"(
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

// d is the signed distance in pixels to the rounded edge, negative inside, and alpha fades over
// one pixel across it. For half size (50, 20) and radius 8, the edge point (50, 0) gives q (8,
// -12), d 0 and half alpha; the box corner (50, 20) gives q (8, 8), d about 3.3 and alpha 0.
const char* const kUiFs = R"(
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

// The same for batches without a rounded corner: no corner distance, nor its inputs.
const char* const kUiSquareVs = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* const kUiSquareFs = R"(
precision mediump float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 oColor;
void main() { oColor = texture(uTex, vUv) * vColor; }
)";

namespace {

// GLSL wants the version line before any other code, so it goes in front of the body here. Returns
// 0 and fills err on failure; otherwise the caller owns the shader.
GLuint Compile(GLenum type, const char* body, std::string& err) {
#ifdef __EMSCRIPTEN__
    // WebGL 2 is OpenGL ES 3.0; the bodies already declare their precision.
    std::string src = std::string("#version 300 es\n") + body;
#else
    std::string src = std::string("#version 330 core\n") + body;
#endif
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

}  // namespace

GLuint Program(const char* vs, const char* fs, std::string& err) {
    GLuint v = Compile(GL_VERTEX_SHADER, vs, err);
    if (!v) return 0;
    GLuint f = Compile(GL_FRAGMENT_SHADER, fs, err);
    if (!f) return 0;
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // An attached shader is only marked for deletion, so the program keeps both until it goes
    // itself.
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

}  // namespace sl::gl
