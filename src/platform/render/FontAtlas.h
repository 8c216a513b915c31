#pragma once
// Text set with SDL2_ttf (the DejaVu fonts) into one RGBA atlas that canvases, 3D labels
// and plain colour quads share (a white block sits in its corner), so a whole UI draws in
// a few batches. Letters are drawn at the exact pixel size they appear at.
#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Math.h"
#include "platform/ui/Text.h"

typedef struct _TTF_Font TTF_Font;

namespace sl {

struct TextQuad {
    float x, y, w, h;  // pixels, y up, from the bottom left of the layout box
    float u0, v0, u1, v1;
    Color color;
};

struct TextLayoutParams {
    std::string text;
    int pixelSize = 24;
    FontStyle style = FontStyle::Normal;
    float width = 0, height = 0;  // the box, pixels
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;
    float lineSpacing = 1;
    bool richText = true;
    Color color = Color::white();
    int outline = 0;  // > 0: also the letters' outlines this many pixels wide (TextLayout::outlines)
};

struct TextLayout {
    std::vector<TextQuad> quads;
    // Per letter its outline: the letter's coverage pushed out to the eight points round it,
    // set once in the atlas, to draw under the letters in one quad instead of eight.
    std::vector<TextQuad> outlines;
    float width = 0, height = 0;  // of the set text
    int lines = 0;
    int lineHeight = 0;
};

class FontAtlas {
  public:
    static constexpr int kSize = 1024;  // glyphs of every size in use; starts again when full
    static FontAtlas& Get();
    ~FontAtlas();

    // False when no font could be opened (the message is logged once).
    bool Layout(const TextLayoutParams& p, TextLayout& out);
    // The atlas image and the part of it changed since the last upload.
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    bool dirty() const { return dirtyY1_ > dirtyY0_; }
    int dirtyY0() const { return dirtyY0_; }
    int dirtyY1() const { return dirtyY1_; }
    void ClearDirty() { dirtyY0_ = dirtyY1_ = 0; }
    int usedRows() const { return std::min(kSize, penY_ + rowH_ + 1); }
    // Bumped when the atlas filled up and started again: layouts made before are stale.
    uint64_t generation() const { return generation_; }
    // A texel inside the white block, for plain colour quads.
    static Vector2 whiteUv() { return {1.5f / kSize, 1.5f / kSize}; }

  private:
    FontAtlas();
    struct Glyph {
        float u0, v0, u1, v1;
        int w, h, xOffset, advance;
        int left, top;  // where the kept block sits in the letter's full cell
    };
    TTF_Font* Font(FontStyle style, int px);
    const Glyph* GetGlyph(FontStyle style, int px, uint32_t cp);
    const Glyph* GetOutline(FontStyle style, int px, uint32_t cp, int width);
    // Room for a w x h block (false: the atlas started again); its top left at penX_, penY_.
    bool Reserve(int w, int h);
    void Placed(Glyph& g, int w, int h);
    void Reset();
    std::vector<uint8_t> pixels_;
    int penX_ = 0, penY_ = 0, rowH_ = 0;
    int dirtyY0_ = 0, dirtyY1_ = 0;
    uint64_t generation_ = 1;
    bool ttfReady_ = false, failed_ = false;
    std::unordered_map<uint64_t, TTF_Font*> fonts_;
    std::unordered_map<uint64_t, Glyph> glyphs_;
};

}  // namespace sl
