#pragma once
// Which part of the screen a frame changes, for a screen that mostly stands still (a menu whose
// title bobs): when only the canvases' triangles moved or changed colour, the pixel rectangle
// covering them before and after; the rest of the last picture can stay as it is.
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/render/FrameData.h"

namespace sl {

// Pixels [x0, x1) x [y0, y1) in the canvases' coordinates (OpenGL's window ones, y up).
struct PixelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    int area() const { return empty() ? 0 : (x1 - x0) * (y1 - y0); }
    bool operator==(const PixelRect&) const = default;
};

class RedrawTracker {
  public:
    // What `f` changes against the frame seen last, or nullopt when it has to be drawn whole:
    // the first frame, a new screen size, the world (`worldHash`) changed, or the canvases'
    // make-up (their triangles, batches or the textures those draw with, `textures`).
    std::optional<PixelRect> Changed(const FrameData& f, uint64_t worldHash,
                                     const std::vector<uint32_t>& textures);
    // The next frame is drawn whole (the kept picture was lost or is out of date).
    void Forget() { valid_ = false; }

  private:
    bool valid_ = false;
    int width_ = 0, height_ = 0;
    uint64_t world_ = 0;
    std::vector<UiVertex> vertices_;
    std::vector<uint32_t> indices_;
    std::vector<QuadBatch> batches_;
    std::vector<uint32_t> textures_;
};

}  // namespace sl
