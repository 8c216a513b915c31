/*
 * Draws letters into one shared texture on first use and turns text into quads that point into it.
 * Layout decodes the string, breaks it into lines and asks GetGlyph and GetOutline for each
 * letter; both find room with Reserve, write pixels at the pen, then call Placed to note the place
 * and advance the pen. When the texture is full, Reserve calls Reset, which drops every glyph and
 * raises generation_. Glyph pointers and texture coordinates from before are then worthless, so
 * the work in progress starts over.
 */
#include "platform/render/FontAtlas.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#ifndef __EMSCRIPTEN__
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "platform/core/LogFormat.h"
#include "platform/core/Resources.h"

namespace sl {

namespace {

// Clear texels kept to the right of and below each letter, so filtering does not pick up a
// neighbour.
constexpr int kPad = 1;

// The copy installed beside the content comes first, so an installed game draws the same
// letters wherever it runs; then the system's DejaVu.
std::string FontFile(FontStyle s) {
    const char* name = s == FontStyle::Bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf";
    std::error_code ec;
    for (std::string dir :
         {Resources::ContentDir() + "/fonts", std::string("/usr/share/fonts/truetype/dejavu"),
          std::string("/usr/share/fonts/TTF"), std::string("/usr/share/fonts/dejavu")}) {
        std::string f = dir + "/" + name;
        if (std::filesystem::is_regular_file(f, ec)) return f;
    }
    return {};
}

// A font opened from its file mapped into memory, mapped once for the process: FreeType reads a
// letter's outline as it is first drawn, and from the file itself that is a seek and a read a
// letter (a third of the first frame's text).
TTF_Font* OpenFont(const std::string& file, int px) {
#ifndef __EMSCRIPTEN__
    // Mappings are never released, as open fonts go on reading from them. A failed one is
    // remembered as null, and the font is then opened by its path.
    static std::map<std::string, std::pair<void*, size_t>> mapped;
    auto it = mapped.find(file);
    if (it == mapped.end()) {
        std::pair<void*, size_t> m{nullptr, 0};
        int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st {};
        if (fd >= 0 && ::fstat(fd, &st) == 0 && st.st_size > 0) {
            void* p = ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
            if (p != MAP_FAILED) m = {p, size_t(st.st_size)};
        }
        if (fd >= 0) ::close(fd);
        it = mapped.emplace(file, m).first;
    }
    // The 1 hands the reader over to SDL_ttf, which closes it with the font; the mapped bytes are
    // not freed by that.
    if (it->second.first)
        if (SDL_RWops* rw = SDL_RWFromConstMem(it->second.first, int(it->second.second)))
            return TTF_OpenFontRW(rw, 1, px);
#endif
    return TTF_OpenFont(file.c_str(), px);
}

struct Styled {
    uint32_t cp;
    Color color;
    FontStyle style;
};

// UTF-8 to code points, with <b>, </b>, <color=#..> and </color> in rich text.
std::vector<Styled> Decode(const TextLayoutParams& p) {
    std::vector<Styled> out;
    // Open colour tags form a stack whose bottom, the text's own colour, is never popped. Bold is
    // a count of open tags that starts at 1 for bold text, so nested tags need as many closings.
    std::vector<Color> colors{p.color};
    int bold = p.style == FontStyle::Bold ? 1 : 0;
    const std::string& s = p.text;
    for (size_t i = 0; i < s.size();) {
        if (p.richText && s[i] == '<') {
            size_t close = s.find('>', i);
            if (close != std::string::npos) {
                std::string tag = s.substr(i + 1, close - i - 1);
                bool known = true;
                if (tag == "b")
                    ++bold;
                else if (tag == "/b")
                    bold = std::max(0, bold - 1);
                else if (tag == "/color") {
                    if (colors.size() > 1) colors.pop_back();
                } else if (tag.rfind("color=#", 0) == 0 && (tag.size() == 13 || tag.size() == 15)) {
                    // Thirteen characters are the prefix and six digits; fifteen add alpha. ff8000
                    // becomes ff8000ff: red 1, green 128 / 255, blue 0. Alpha is multiplied by the
                    // text's own, so coloured parts fade with the rest.
                    unsigned long x = std::strtoul(tag.c_str() + 7, nullptr, 16);
                    if (tag.size() == 13) x = (x << 8) | 0xff;
                    Color c{float((x >> 24) & 255) / 255, float((x >> 16) & 255) / 255,
                            float((x >> 8) & 255) / 255, float(x & 255) / 255 * p.color.a};
                    colors.push_back(c);
                } else {
                    known = false;
                }
                // An unknown tag falls through, and its opening bracket is drawn like any letter.
                if (known) {
                    i = close + 1;
                    continue;
                }
            }
        }
        unsigned char c = static_cast<unsigned char>(s[i]);
        uint32_t cp = c;
        // The lead byte tells how many bytes follow, and the mask strips its marker bits. C3 A9
        // has one: C3 leaves 3, and 3 shifted by 6 with 29 hex added gives E9. Text cut off within
        // a letter stops at the end of the string.
        int extra = c >= 0xf0 ? 3 : c >= 0xe0 ? 2 : c >= 0xc0 ? 1 : 0;
        if (extra) cp = c & (0x3f >> extra);
        size_t j = i + 1;
        for (int k = 0; k < extra && j < s.size(); ++k, ++j)
            cp = (cp << 6) | (static_cast<unsigned char>(s[j]) & 0x3f);
        i = j;
        out.push_back({cp, colors.back(), bold ? FontStyle::Bold : FontStyle::Normal});
    }
    return out;
}

}  // namespace

FontAtlas& FontAtlas::Get() {
    static FontAtlas a;
    return a;
}

FontAtlas::FontAtlas() {
    Reset();
}

FontAtlas::~FontAtlas() {
    for (auto& [k, f] : fonts_) TTF_CloseFont(f);
    if (ttfReady_) TTF_Quit();
}

void FontAtlas::Reset() {
    pixels_.assign(size_t(kSize) * kSize * 4, 0);
    // The white block for plain colour quads.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) std::memset(&pixels_[(size_t(y) * kSize + size_t(x)) * 4], 255, 4);
    // The pen starts past the white block, and the row height of 4 keeps the next row below it.
    penX_ = 4;
    penY_ = 0;
    rowH_ = 4;
    glyphs_.clear();
    // Only the white block needs sending now; each glyph sends its own rows when set.
    dirtyY0_ = 0;
    dirtyY1_ = 4;
    ++generation_;
}

TTF_Font* FontAtlas::Font(FontStyle style, int px) {
    uint64_t key = (uint64_t(style) << 32) | uint64_t(px);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    // Fonts already open still serve after a failure; new ones are not tried again, so the error
    // is logged once.
    if (failed_) return nullptr;
    if (!ttfReady_) {
        if (TTF_Init() != 0) {
            Log::Errorf("text cannot be drawn: SDL2_ttf: {}", TTF_GetError());
            failed_ = true;
            return nullptr;
        }
        ttfReady_ = true;
    }
    std::string file = FontFile(style);
    TTF_Font* f = file.empty() ? nullptr : OpenFont(file, px);
    if (!f) {
        Log::Errorf("text cannot be drawn: the DejaVu fonts are missing (install fonts-dejavu-core){}",
                    file.empty() ? "" : std::string(": ") + TTF_GetError());
        failed_ = true;
        return nullptr;
    }
    TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    TTF_SetFontKerning(f, 1);
    fonts_[key] = f;
    return f;
}

const FontAtlas::Glyph* FontAtlas::GetGlyph(FontStyle style, int px, uint32_t cp) {
    // Style, size and code point each get their own bits. The key keeps the letter asked for even
    // when a question mark is drawn in its place.
    uint64_t key = (uint64_t(style) << 56) | (uint64_t(px) << 32) | cp;
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return &it->second;
    TTF_Font* f = Font(style, px);
    if (!f) return nullptr;
    if (!TTF_GlyphIsProvided32(f, cp)) cp = '?';
    int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
    TTF_GlyphMetrics32(f, cp, &minx, &maxx, &miny, &maxy, &advance);
    Glyph g{};
    g.advance = advance;
    // Ink that starts left of the pen, with a minx of -2, shifts the quad two pixels left; a
    // positive minx adds nothing here.
    g.xOffset = std::min(0, minx);
    SDL_Surface* s = cp == ' ' ? nullptr : TTF_RenderGlyph32_Blended(f, cp, SDL_Color{255, 255, 255, 255});
    if (s) {
        // In ARGB8888 alpha is the top byte of each 32-bit pixel, which the lambda below relies
        // on.
        SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(s);
        s = argb;
    }
    if (s) {
        // Only the inked part of the cell is kept, with one clear texel round it: a letter's
        // cell is a whole line tall, and every clear pixel of its quad is still blended. The
        // clear edge keeps what filtering reads beside the ink exactly as it was.
        SDL_LockSurface(s);
        auto alpha = [&](int x, int y) {
            return uint8_t(
                reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch)[x] >>
                24);
        };
        // The box starts inside out, so x1 stays -1 when no pixel has ink. Such a glyph is kept
        // with zero width and still moves the pen by its advance.
        int x0 = s->w, y0 = s->h, x1 = -1, y1 = -1;
        for (int y = 0; y < s->h; ++y)
            for (int x = 0; x < s->w; ++x)
                if (alpha(x, y)) {
                    x0 = std::min(x0, x), x1 = std::max(x1, x);
                    y0 = std::min(y0, y), y1 = std::max(y1, y);
                }
        if (x1 < 0) {  // nothing inked
            SDL_UnlockSurface(s);
            SDL_FreeSurface(s);
            return &(glyphs_[key] = g);
        }
        // Ink in columns 3 to 9 of a wider cell keeps columns 2 to 10, nine in all; the clamps
        // stop at the cell's own edge.
        x0 = std::max(0, x0 - 1), y0 = std::max(0, y0 - 1);
        x1 = std::min(s->w - 1, x1 + 1), y1 = std::min(s->h - 1, y1 + 1);
        int w = x1 - x0 + 1, h = y1 - y0 + 1;
        if (!Reserve(w, h)) {
            SDL_UnlockSurface(s);
            SDL_FreeSurface(s);
            return GetGlyph(style, px, cp);
        }
        for (int y = 0; y < h; ++y) {
            uint8_t* dst = &pixels_[(size_t(penY_ + y) * kSize + size_t(penX_)) * 4];
            for (int x = 0; x < w; ++x) {
                dst[x * 4 + 0] = dst[x * 4 + 1] = dst[x * 4 + 2] = 255;
                dst[x * 4 + 3] = alpha(x0 + x, y0 + y);
            }
        }
        SDL_UnlockSurface(s);
        SDL_FreeSurface(s);
        g.left = x0;
        g.top = y0;
        // Only after the copy, as Placed moves the pen away from these pixels.
        Placed(g, w, h);
    }
    return &(glyphs_[key] = g);
}

// Fills the atlas in rows from the top, each as tall as its tallest letter. True leaves the pen at
// the free spot without claiming it; Placed does that, with no other Reserve in between. False
// means the atlas was reset and the caller has to begin again.
bool FontAtlas::Reserve(int w, int h) {
    if (penX_ + w + kPad > kSize) {
        penX_ = 0;
        penY_ += rowH_ + kPad;
        rowH_ = 0;
    }
    if (penY_ + h + kPad > kSize || w + kPad > kSize) {
        // Full: start again; every layout made so far is rebuilt from scratch.
        Reset();
        return false;
    }
    return true;
}

void FontAtlas::Placed(Glyph& g, int w, int h) {
    g.w = w;
    g.h = h;
    g.u0 = float(penX_) / kSize;
    g.u1 = float(penX_ + w) / kSize;
    g.v0 = float(penY_) / kSize;  // the top row of the glyph
    g.v1 = float(penY_ + h) / kSize;
    dirtyY0_ = dirty() ? std::min(dirtyY0_, penY_) : penY_;
    dirtyY1_ = std::max(dirtyY1_, penY_ + h);
    penX_ += w + kPad;
    rowH_ = std::max(rowH_, h);
}

// The outline as the letter drawn eight times round (sides and diagonals, `width` pixels out)
// would leave it: each copy lets 1 - a of what is under it through, so together they cover
// 1 - the product of those.
const FontAtlas::Glyph* FontAtlas::GetOutline(FontStyle style, int px, uint32_t cp, int width) {
    // Bit 55 tells outlines from letters. The width sits in bits 24 to 31 and must stay below 256,
    // or it would run into the size.
    uint64_t key =
        (uint64_t(style) << 56) | (uint64_t(px) << 32) | (uint64_t(width) << 24) | cp | (1ull << 55);
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return &it->second;
    uint64_t gen = generation_;
    const Glyph* letter = GetGlyph(style, px, cp);
    if (!letter) return nullptr;
    // A copy, since a reset clears the map the pointer leads into.
    Glyph src = *letter;
    if (generation_ != gen) return GetOutline(style, px, cp, width);
    Glyph g = src;
    if (src.w == 0) return &(glyphs_[key] = g);
    int w = src.w + 2 * width, h = src.h + 2 * width;
    int lx = int(std::lround(src.u0 * kSize)), ly = int(std::lround(src.v0 * kSize));
    // Copied out first: making room may start the atlas again.
    std::vector<uint8_t> a(size_t(src.w) * size_t(src.h));
    for (int y = 0; y < src.h; ++y)
        for (int x = 0; x < src.w; ++x)
            a[size_t(y * src.w + x)] = pixels_[(size_t(ly + y) * kSize + size_t(lx + x)) * 4 + 3];
    if (!Reserve(w, h)) return GetOutline(style, px, cp, width);
    // 0.7 is about one over the root of two, so diagonal copies lie about as far out as the
    // straight ones: a width of 10 gives 7 and 7.
    const int d = int(std::lround(0.7f * float(width)));
    const int offsets[8][2] = {{-width, 0}, {width, 0}, {0, -width}, {0, width},
                               {-d, -d},    {d, -d},    {-d, d},     {d, d}};
    for (int y = 0; y < h; ++y) {
        uint8_t* dst = &pixels_[(size_t(penY_ + y) * kSize + size_t(penX_)) * 4];
        for (int x = 0; x < w; ++x) {
            float through = 1;
            for (auto& o : offsets) {
                // Which texel of the letter this copy lays here. Two copies that cover half each
                // let 0.25 through, so alpha is 0.75, stored as 191.
                int sx = x - width - o[0], sy = y - width - o[1];
                if (sx >= 0 && sy >= 0 && sx < src.w && sy < src.h)
                    through *= 1 - float(a[size_t(sy * src.w + sx)]) / 255;
            }
            dst[x * 4 + 0] = dst[x * 4 + 1] = dst[x * 4 + 2] = 255;
            dst[x * 4 + 3] = uint8_t(std::lround((1 - through) * 255));
        }
    }
    // The image grew by width on each side, so it starts that much further left and up; the
    // advance stays the letter's.
    g.left = src.left - width;
    g.top = src.top - width;
    Placed(g, w, h);
    return &(glyphs_[key] = g);
}

// Quads hold coordinates of the current generation, so a reset on the way spoils those already
// made and the layout runs again from the start. False means a missing font or glyph, and out may
// then be partly filled.
bool FontAtlas::Layout(const TextLayoutParams& p, TextLayout& out) {
    out = TextLayout{};
    int px = std::clamp(p.pixelSize, 1, 512);
    TTF_Font* base = Font(p.style, px);
    if (!base) return false;
    uint64_t gen = generation_;
    std::vector<Styled> chars = Decode(p);
    int lineSkip = int(std::lround(float(TTF_FontLineSkip(base)) * std::max(0.1f, p.lineSpacing)));
    out.lineHeight = lineSkip;

    struct Placed {
        size_t index;
        int x;
    };
    std::vector<std::vector<Placed>> lines(1);
    std::vector<int> widths(1, 0);
    int pen = 0;
    uint32_t prev = 0;
    FontStyle prevStyle = p.style;
    long lastSpace = -1;  // index into the current line
    for (size_t i = 0; i < chars.size(); ++i) {
        const Styled& c = chars[i];
        if (c.cp == '\n') {
            widths.back() = pen;
            lines.emplace_back();
            widths.push_back(0);
            pen = 0;
            prev = 0;
            lastSpace = -1;
            continue;
        }
        const Glyph* g = GetGlyph(c.style, px, c.cp);
        if (!g) return false;
        if (generation_ != gen) return Layout(p, out);  // the atlas started again
        // Kerning applies only between letters of one style, as each style is its own font.
        int kern =
            prev && prevStyle == c.style ? TTF_GetFontKerningSizeGlyphs32(Font(c.style, px), prev, c.cp) : 0;
        int x = pen + kern;
        // Spaces may hang past the edge, and a line's first letter is placed however wide it is,
        // or no line would ever take it.
        if (p.wrap && c.cp != ' ' && x + g->advance > int(std::ceil(p.width)) && !lines.back().empty()) {
            auto& line = lines.back();
            std::vector<Placed> carry;
            // The letters after the last space move down and the space is dropped; without one the
            // word breaks here. In "ab cd" with advances of 10 and a width of 45, d would end at
            // 50: c moves from 30 to 0, and d follows at 10.
            if (lastSpace >= 0) {
                carry.assign(line.begin() + lastSpace + 1, line.end());
                line.resize(size_t(lastSpace));
            }
            widths.back() =
                line.empty()
                    ? 0
                    : line.back().x +
                          GetGlyph(chars[line.back().index].style, px, chars[line.back().index].cp)->advance;
            lines.emplace_back();
            widths.push_back(0);
            int shift = carry.empty() ? 0 : carry.front().x;
            for (auto& q : carry) lines.back().push_back({q.index, q.x - shift});
            pen = carry.empty() ? 0 : (x - shift);
            x = pen;
            lastSpace = -1;
        }
        if (c.cp == ' ') lastSpace = long(lines.back().size());
        lines.back().push_back({i, x});
        pen = x + g->advance;
        prev = c.cp;
        prevStyle = c.style;
        widths.back() = pen;
    }
    // Trailing spaces do not count towards a line's width for alignment.
    for (size_t l = 0; l < lines.size(); ++l) {
        // These letters were set in this generation, so GetGlyph answers from the map and cannot
        // return null.
        auto& line = lines[l];
        while (!line.empty() && chars[line.back().index].cp == ' ') line.pop_back();
        widths[l] =
            line.empty()
                ? 0
                : line.back().x +
                      GetGlyph(chars[line.back().index].style, px, chars[line.back().index].cp)->advance;
    }
    out.lines = int(lines.size());
    out.height = float(lineSkip * out.lines);
    float ax = AnchorX(p.alignment), ay = AnchorY(p.alignment);
    // y runs upwards. For a box 100 high and text 40 high, an ay of 1 puts the top at 100, 0.5 at
    // 70 and 0 at 40. Rounding keeps letters on whole pixels.
    float top = std::round(p.height - (p.height - out.height) * (1 - ay));
    for (size_t l = 0; l < lines.size(); ++l) {
        float lx = std::round((p.width - float(widths[l])) * ax);
        out.width = std::max(out.width, float(widths[l]));
        float lineTop = top - float(lineSkip) * float(l);
        for (auto& q : lines[l]) {
            const Styled& c = chars[q.index];
            const Glyph* g = GetGlyph(c.style, px, c.cp);
            if (!g || g->w == 0) continue;
            // The quad is placed by its lower left corner: with lineTop at 70, a glyph 5 down and
            // 12 high starts at 53.
            out.quads.push_back({lx + float(q.x + g->xOffset + g->left), lineTop - float(g->top + g->h),
                                 float(g->w), float(g->h), g->u0, g->v0, g->u1, g->v1, c.color});
            if (p.outline > 0) {
                const Glyph* o = GetOutline(c.style, px, c.cp, p.outline);
                if (!o) return false;
                if (generation_ != gen) return Layout(p, out);
                out.outlines.push_back({lx + float(q.x + o->xOffset + o->left),
                                        lineTop - float(o->top + o->h), float(o->w), float(o->h), o->u0,
                                        o->v0, o->u1, o->v1, c.color});
            }
        }
    }
    return generation_ == gen ? true : Layout(p, out);
}

}  // namespace sl
