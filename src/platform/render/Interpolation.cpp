/*
 * Keeps the one installed pose source in a function-local static, made on first use and empty
 * until set.
 */
#include "platform/render/Interpolation.h"

namespace sl {

namespace {
RenderInterpolation::Source& S() {
    static RenderInterpolation::Source s;
    return s;
}
}  // namespace

void RenderInterpolation::SetSource(Source s) {
    S() = std::move(s);
}
const RenderInterpolation::Source& RenderInterpolation::source() {
    return S();
}

}  // namespace sl
