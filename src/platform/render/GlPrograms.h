#pragma once
// The renderer's GL programs: the lit meshes, the sky, the world-space quads (particles and
// 3D labels) and the canvases, in the common subset of GLSL 3.30 and GLSL ES 3.00 (only the
// version line differs).
#include <epoxy/gl.h>

#include <string>

namespace sl::gl {

extern const char* const kLitVs;
extern const char* const kLitFs;
extern const char* const kLitPlainFs;
extern const char* const kSkyVs;
extern const char* const kSkyFs;
extern const char* const kQuadVs;
extern const char* const kQuadFs;
extern const char* const kUiVs;
extern const char* const kUiFs;
extern const char* const kUiSquareVs;
extern const char* const kUiSquareFs;

// A linked program from the two shader bodies, or 0 with the compiler's message in err.
GLuint Program(const char* vs, const char* fs, std::string& err);

}  // namespace sl::gl
