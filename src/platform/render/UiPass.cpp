#include "platform/render/UiPass.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/core/GameObject.h"
#include "platform/render/FrameBatches.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Navigation.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

namespace sl {

// The frame's UI vertex list, fed quad by quad and fan by fan.
struct UiSink {
    FrameData& f;
    const UiPass::TextureOpaque& opaque;
    bool covered = false;

    // Whether a quad hides the whole screen: square-cornered, opaque, over every pixel.
    bool HidesScreen(const std::string& tex, const Vector2 p[4], uint32_t rgba, float radius) const {
        if (!opaque || (rgba >> 24) != 255 || radius > 0 || tex.empty() || tex[0] == '#') return false;
        float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
        for (int i = 1; i < 4; ++i) {
            x0 = std::min(x0, p[i].x), x1 = std::max(x1, p[i].x);
            y0 = std::min(y0, p[i].y), y1 = std::max(y1, p[i].y);
        }
        // Axis-aligned: each corner on the bounding box's corners.
        for (int i = 0; i < 4; ++i)
            if ((p[i].x != x0 && p[i].x != x1) || (p[i].y != y0 && p[i].y != y1)) return false;
        return x0 <= 0 && y0 <= 0 && x1 >= float(f.width) && y1 >= float(f.height) && opaque(tex);
    }

    void Quad(const std::string& tex, const Vector2 p[4], const Vector2 uv[4], uint32_t rgba,
              const Vector2 local[4], Vector2 half, float radius) {
        if (HidesScreen(tex, p, rgba, radius)) {
            // Nothing drawn before it would show.
            f.uiVertices.clear();
            f.uiIndices.clear();
            f.uiBatches.clear();
            covered = true;
        }
        uint32_t base = uint32_t(f.uiVertices.size());
        for (int i = 0; i < 4; ++i)
            f.uiVertices.push_back(
                {p[i].x, p[i].y, uv[i].x, uv[i].y, rgba, local[i].x, local[i].y, half.x, half.y, radius});
        uint32_t first = uint32_t(f.uiIndices.size());
        f.uiIndices.insert(f.uiIndices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        AddToBatches(f.uiBatches, tex, false, first, 6, 0);
    }
    void Fan(const std::string& tex, Vector2 center, const std::vector<Vector2>& ring, const Affine2& a,
             Rect r, const Vector2 uv0, const Vector2 uv1, uint32_t rgba, Vector2 half, float radius) {
        auto uvOf = [&](Vector2 l) {
            float u = (l.x - r.x) / std::max(r.width, 1e-6f), v = (l.y - r.y) / std::max(r.height, 1e-6f);
            return Vector2(uv0.x + (uv1.x - uv0.x) * u, uv0.y + (uv1.y - uv0.y) * v);
        };
        float sx = a.scaleX(), sy = a.scaleY();
        Vector2 c = r.center();
        auto vert = [&](Vector2 l) {
            Vector2 s = a * l, uv = uvOf(l);
            f.uiVertices.push_back(
                {s.x, s.y, uv.x, uv.y, rgba, (l.x - c.x) * sx, (l.y - c.y) * sy, half.x, half.y, radius});
        };
        uint32_t base = uint32_t(f.uiVertices.size());
        vert(center);
        for (auto& p : ring) vert(p);
        uint32_t first = uint32_t(f.uiIndices.size());
        for (uint32_t i = 0; i + 1 < ring.size(); ++i)
            f.uiIndices.insert(f.uiIndices.end(), {base, base + 1 + i, base + 2 + i});
        if (ring.size() >= 2)
            AddToBatches(f.uiBatches, tex, false, first, uint32_t(3 * (ring.size() - 1)), 0);
    }
};

namespace {

// Where a ray from `c` at angle `t` leaves the rectangle.
Vector2 Exit(Vector2 c, float t, Rect r) {
    Vector2 d{std::cos(t), std::sin(t)};
    float best = 1e30f;
    if (d.x > 1e-6f) best = std::min(best, (r.x + r.width - c.x) / d.x);
    if (d.x < -1e-6f) best = std::min(best, (r.x - c.x) / d.x);
    if (d.y > 1e-6f) best = std::min(best, (r.y + r.height - c.y) / d.y);
    if (d.y < -1e-6f) best = std::min(best, (r.y - c.y) / d.y);
    if (best > 1e29f) best = 0;
    return c + d * std::max(0.0f, best);
}

// The outline of a radial fill: from the start direction, `sweep` radians round `c`.
std::vector<Vector2> RadialRing(Vector2 c, float start, float sweep, float dir, Rect r) {
    std::vector<std::pair<float, Vector2>> pts;
    pts.push_back({0, Exit(c, start, r)});
    Vector2 corners[4] = {r.min(), {r.x + r.width, r.y}, r.max(), {r.x, r.y + r.height}};
    for (auto& k : corners) {
        Vector2 d = k - c;
        if (d.magnitude() < 1e-5f) continue;
        float a = std::atan2(d.y, d.x);
        float rel = std::fmod((a - start) * dir + 4 * kPi, 2 * kPi);
        if (rel > 1e-5f && rel < sweep - 1e-5f) pts.push_back({rel, k});
    }
    pts.push_back({sweep, Exit(c, start + dir * sweep, r)});
    std::sort(pts.begin(), pts.end(), [](auto& a, auto& b) { return a.first < b.first; });
    std::vector<Vector2> out;
    for (auto& p : pts) out.push_back(p.second);
    return out;
}

// One image on screen: its rectangle, texture and corner rounding.
struct ImageQuad {
    const Affine2& a;
    Rect r;
    std::string tex;
    Vector2 uv0, uv1;
    uint32_t rgba;
    float sx, sy;
    Vector2 half;
    float radius;

    // The rectangle `cut` of the image (all of it, or its filled part) with its texture corners.
    void EmitRect(UiSink& sink, Rect cut, Vector2 c0, Vector2 c1) const {
        Vector2 c = r.center();
        Vector2 l[4] = {cut.min(), {cut.x + cut.width, cut.y}, cut.max(), {cut.x, cut.y + cut.height}};
        Vector2 p[4], lp[4];
        for (int i = 0; i < 4; ++i) p[i] = a * l[i], lp[i] = {(l[i].x - c.x) * sx, (l[i].y - c.y) * sy};
        Vector2 uv[4] = {c0, {c1.x, c0.y}, c1, {c0.x, c1.y}};
        sink.Quad(tex, p, uv, rgba, lp, half, radius);
    }
};

// A picture that keeps its aspect sits centred in its rectangle at the largest size that fits.
Rect FitAspect(Rect r, Vector2 textureSize) {
    if (textureSize.x <= 0 || textureSize.y <= 0 || r.width <= 0 || r.height <= 0) return r;
    float k = std::min(r.width / textureSize.x, r.height / textureSize.y);
    Vector2 size{textureSize.x * k, textureSize.y * k};
    return Rect(r.x + (r.width - size.x) * 0.5f, r.y + (r.height - size.y) * 0.5f, size.x, size.y);
}

// A horizontal or vertical fill: the filled part of the rectangle, from the start or the end.
void AddLinearFill(const Image& img, const ImageQuad& q, float fill, UiSink& sink) {
    bool h = img.fillMethod == FillMethod::Horizontal;
    bool fromEnd = img.fillOrigin == 1;
    Rect cut = q.r;
    Vector2 c0 = q.uv0, c1 = q.uv1;
    if (h) {
        cut.width = q.r.width * fill;
        if (fromEnd) cut.x = q.r.x + q.r.width - cut.width;
        c0.x = q.uv0.x + (q.uv1.x - q.uv0.x) * (fromEnd ? 1 - fill : 0);
        c1.x = q.uv0.x + (q.uv1.x - q.uv0.x) * (fromEnd ? 1 : fill);
    } else {
        cut.height = q.r.height * fill;
        if (fromEnd) cut.y = q.r.y + q.r.height - cut.height;
        c0.y = q.uv0.y + (q.uv1.y - q.uv0.y) * (fromEnd ? 1 - fill : 0);
        c1.y = q.uv0.y + (q.uv1.y - q.uv0.y) * (fromEnd ? 1 : fill);
    }
    q.EmitRect(sink, cut, c0, c1);
}

// A radial fill: a fan swept round the centre (360), the middle of an edge (180) or a corner (90).
void AddRadialFill(const Image& img, const ImageQuad& q, float fill, UiSink& sink) {
    const Rect& r = q.r;
    Vector2 center = r.center();
    float start = 0, sweep = 0;
    float dir = img.fillClockwise ? -1.0f : 1.0f;
    int o = img.fillOrigin & 3;
    if (img.fillMethod == FillMethod::Radial360) {
        const float starts[4] = {-kPi / 2, 0, kPi / 2, kPi};  // bottom, right, top, left
        start = starts[o];
        sweep = fill * 2 * kPi;
    } else if (img.fillMethod == FillMethod::Radial180) {
        // Round the middle of an edge: bottom, left, top, right.
        const Vector2 mids[4] = {
            {center.x, r.y}, {r.x, center.y}, {center.x, r.y + r.height}, {r.x + r.width, center.y}};
        const float from[4] = {kPi, kPi / 2, 0, -kPi / 2};
        center = mids[o];
        start = img.fillClockwise ? from[o] : from[o] + kPi;
        sweep = fill * kPi;
    } else {
        // Round a corner: bottom-left, top-left, top-right, bottom-right.
        const Vector2 corners[4] = {r.min(), {r.x, r.y + r.height}, r.max(), {r.x + r.width, r.y}};
        const float from[4] = {kPi / 2, 0, -kPi / 2, kPi};
        center = corners[o];
        start = img.fillClockwise ? from[o] : from[o] - kPi / 2;
        sweep = fill * kPi / 2;
    }
    sink.Fan(q.tex, center, RadialRing(center, start, sweep, dir, r), q.a, r, q.uv0, q.uv1, q.rgba, q.half,
             q.radius);
}

void AddImage(const Image& img, const RectTransform& rt, uint32_t rgba, UiSink& sink,
              const UiPass::TextureSize& textureSize) {
    const Affine2& a = rt.localToScreen();
    Rect r = rt.rect();
    Vector2 white = FontAtlas::whiteUv();
    std::string tex = img.sprite.empty() ? "#atlas" : img.sprite.path;
    Vector2 uv0 = img.sprite.empty() ? white : Vector2(0, 1),
            uv1 = img.sprite.empty() ? white : Vector2(1, 0);
    if (img.preserveAspect && !img.sprite.empty() && textureSize)
        r = FitAspect(r, textureSize(img.sprite.path));
    float sx = a.scaleX(), sy = a.scaleY();
    Vector2 half{r.width * 0.5f * sx, r.height * 0.5f * sy};
    float radius = std::min(img.cornerRadius * std::min(sx, sy), std::min(half.x, half.y));
    ImageQuad q{a, r, std::move(tex), uv0, uv1, rgba, sx, sy, half, radius};
    float fill = img.type == ImageType::Filled ? img.fillAmount() : 1.0f;
    if (fill <= 0) return;
    bool partial = img.type == ImageType::Filled && fill < 1;
    bool linear = img.fillMethod == FillMethod::Horizontal || img.fillMethod == FillMethod::Vertical;
    if (partial && linear)
        AddLinearFill(img, q, fill, sink);
    else if (partial)
        AddRadialFill(img, q, fill, sink);
    else
        q.EmitRect(sink, r, uv0, uv1);
}

// What a text's layout depends on, hashed: the cached layout stays while this does not change.
uint64_t LayoutKey(const TextLayoutParams& p, Color col) {
    uint64_t key = std::hash<std::string>{}(p.text);
    for (float v : {float(p.pixelSize), p.width, p.height, float(p.alignment), float(p.wrap), p.lineSpacing,
                    float(p.richText), float(p.style), col.r, col.g, col.b, col.a, float(p.outline)})
        key = (key ^ std::hash<float>{}(v)) * 0x100000001b3ull;
    return key;
}

// The shape the focus ring goes round, in the widget's units: its rectangle, drawn in from
// the transparent margin a picture has round its shape (the game's clay buttons and cards
// keep about a twentieth of their size for outline and shadow), and the corner radius: the
// image's own rounding when it has one; else round for a square or a long pill (the round
// and pill buttons), and a little rounded for anything else (cards).
struct RingShape {
    Rect rect;
    float radius = 0;
};
RingShape RingShapeOf(const Selectable& sel, Rect r) {
    const Graphic* g = sel.targetGraphic.get();
    if (!g) g = sel.GetComponent<Graphic>();
    auto* img = dynamic_cast<const Image*>(g);
    float lo = std::min(r.width, r.height);
    if (lo <= 0) return {r, 0};
    if (img && img->cornerRadius > 0) return {r, img->cornerRadius};
    if (img && !img->sprite.empty()) {
        float in = lo * 0.05f;
        r = Rect(r.x + in, r.y + in, r.width - 2 * in, r.height - 2 * in);
        lo -= 2 * in;
    }
    float aspect = std::max(r.width, r.height) / lo;
    return {r, aspect < 1.18f || aspect > 1.8f ? lo * 0.5f : lo * 0.12f};
}

// The keyboard's and pads' focus: a gold ring with dark edges just outside the widget.
void AddFocusRing(const Selectable& sel, UiSink& sink) {
    const RectTransform* rt = sel.GetComponent<RectTransform>();
    if (!rt) return;
    const Affine2& a = rt->localToScreen();
    float px = 1 / std::max(1e-4f, std::min(a.scaleX(), a.scaleY()));  // one screen pixel, in own units
    float scale = std::max(1.0f, 1 / px);                              // thicker on big screens
    RingShape shape = RingShapeOf(sel, rt->rect());
    Rect r = shape.rect;
    Vector2 c = r.center(), half{r.width * 0.5f, r.height * 0.5f};
    float radius = std::min({shape.radius, half.x, half.y});
    // The outline of the rounded rectangle grown by `grow`.
    constexpr int kArc = 8;
    auto outline = [&](float grow) {
        std::vector<Vector2> pts;
        const Vector2 corners[4] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
        for (int k = 0; k < 4; ++k) {
            Vector2 cc{c.x + corners[k].x * (half.x - radius), c.y + corners[k].y * (half.y - radius)};
            for (int i = 0; i <= kArc; ++i) {
                float t = (float(k) + float(i) / kArc) * kPi / 2;
                pts.push_back(
                    a * Vector2(cc.x + std::cos(t) * (radius + grow), cc.y + std::sin(t) * (radius + grow)));
            }
        }
        return pts;
    };
    auto ring = [&](float from, float to, Color col) {
        std::vector<Vector2> in = outline(from * px), out = outline(to * px);
        Vector2 white = FontAtlas::whiteUv();
        const Vector2 uv[4] = {white, white, white, white}, zero[4] = {};
        uint32_t rgba = Pack(col);
        for (size_t i = 0; i < in.size(); ++i) {
            size_t j = (i + 1) % in.size();
            Vector2 p[4] = {in[i], in[j], out[j], out[i]};
            sink.Quad("#atlas", p, uv, rgba, zero, {0, 0}, 0);
        }
    };
    float gap = 3 * scale, width = 5 * scale, edge = 2 * scale;
    const Color dark(0.12f, 0.08f, 0.04f, 0.85f);
    ring(gap - edge, gap, dark);
    ring(gap, gap + width, Color(1.0f, 0.8f, 0.16f, 1));
    ring(gap + width, gap + width + edge, dark);
}

}  // namespace

const UiPass::CachedText* UiPass::TextFor(uint64_t id, uint64_t key, const TextLayoutParams& p,
                                          int fitDownTo) {
    CachedText& c = texts_[id];
    c.frame = frame_;
    // A layout is only as good as the atlas it points into.
    uint64_t full = key ^ (FontAtlas::Get().generation() * 0x9e3779b97f4a7c15ull);
    if (c.key != full) {
        TextLayout layout;
        if (!FontAtlas::Get().Layout(p, layout)) return nullptr;
        // Text drawn larger than authored grows only as far as its box allows, never below the
        // authored size: a layout that fitted still fits.
        TextLayoutParams smaller = p;
        for (int tries = 0; tries < 4 && smaller.pixelSize > fitDownTo && p.width > 0 && p.height > 0;
             ++tries) {
            float over = std::max(layout.width / p.width, layout.height / p.height);
            if (over <= 1.0f) break;
            int next =
                std::max(fitDownTo, std::min(smaller.pixelSize - 1, int(float(smaller.pixelSize) / over)));
            smaller.pixelSize = next;
            if (!FontAtlas::Get().Layout(smaller, layout)) return nullptr;
        }
        c.quads = std::move(layout.quads);
        c.outlines = std::move(layout.outlines);
        c.key = key ^ (FontAtlas::Get().generation() * 0x9e3779b97f4a7c15ull);
    }
    return &c;
}

void UiPass::Trim() {
    std::erase_if(texts_, [&](const auto& kv) { return kv.second.frame + 2 < frame_; });
}

void UiPass::AddText(const Text& text, const RectTransform& rt, Color col, float canvasScale, UiSink& sink) {
    const Affine2& a = rt.localToScreen();
    Rect r = rt.rect();
    float s = canvasScale;
    TextLayoutParams p;
    p.text = text.text;
    int authored = int(std::lround(float(text.fontSize) * s));
    p.pixelSize = int(std::lround(float(text.fontSize) * s * Text::sizeScale()));
    p.style = text.fontStyle;
    p.width = std::round(r.width * s);
    p.height = std::round(r.height * s);
    p.alignment = text.alignment;
    p.wrap = text.wrap;
    p.lineSpacing = text.lineSpacing;
    p.richText = text.richText;
    p.color = col;
    // An opaque outline comes set in the atlas, one quad a letter; a see-through one (a text
    // fading) is the letters drawn eight times round, where the copies' overlaps show.
    bool outlined = text.outlineColor.a > 0 && text.outlineWidth > 0;
    Color oc = text.outlineColor;
    oc.a *= col.a;
    uint32_t orgba = Pack(oc);
    float w = std::max(1.0f, std::round(text.outlineWidth * s));
    if (outlined && (orgba >> 24) == 255) p.outline = int(std::min(w, 64.0f));
    const CachedText* laid =
        TextFor(text.GetInstanceID(), LayoutKey(p, col), p, std::min(authored, p.pixelSize));
    if (!laid) return;
    // Axis-aligned at the canvas scale: letters land on whole pixels, so they stay crisp.
    bool snap = std::fabs(a.b) < 1e-4f && std::fabs(a.c) < 1e-4f && std::fabs(a.a - s) < 1e-3f &&
                std::fabs(a.d - s) < 1e-3f;
    Vector2 origin = a * r.min();
    if (snap) origin = {std::round(origin.x), std::round(origin.y)};
    auto place = [&](float x, float y) {
        return snap ? Vector2(origin.x + x, origin.y + y) : a * Vector2(r.x + x / s, r.y + y / s);
    };
    const Vector2 zero[4] = {};
    auto emit = [&](const TextQuad& q, float dx, float dy, uint32_t color) {
        Vector2 pts[4] = {place(q.x + dx, q.y + dy), place(q.x + q.w + dx, q.y + dy),
                          place(q.x + q.w + dx, q.y + q.h + dy), place(q.x + dx, q.y + q.h + dy)};
        Vector2 uv[4] = {{q.u0, q.v1}, {q.u1, q.v1}, {q.u1, q.v0}, {q.u0, q.v0}};
        sink.Quad("#atlas", pts, uv, color, zero, {0, 0}, 0);
    };
    if (p.outline > 0) {
        for (auto& q : laid->outlines) emit(q, 0, 0, orgba);
    } else if (outlined) {
        const float d[8][2] = {{-1, 0},        {1, 0},        {0, -1},       {0, 1},
                               {-0.7f, -0.7f}, {0.7f, -0.7f}, {-0.7f, 0.7f}, {0.7f, 0.7f}};
        for (auto& q : laid->quads)
            for (auto& o : d) emit(q, std::round(o[0] * w), std::round(o[1] * w), orgba);
    }
    for (auto& q : laid->quads) emit(q, 0, 0, Pack(q.color));
}

void UiPass::Visit(const GameObject& go, float canvasScale, UiSink& sink, const TextureSize& textureSize) {
    if (!go.activeSelf()) return;
    for (auto& comp : go.components()) {
        auto* g = dynamic_cast<Graphic*>(comp.get());
        if (!g || !g->IsAlive() || !g->enabled()) continue;
        RectTransform* rt = g->rectTransform();
        if (!rt) continue;
        Color col = g->drawColor();
        if (col.a <= 0.001f) continue;
        if (auto* img = dynamic_cast<Image*>(g))
            AddImage(*img, *rt, Pack(col), sink, textureSize);
        else if (auto* text = dynamic_cast<Text*>(g); text && !text->text.empty())
            AddText(*text, *rt, col, canvasScale, sink);
    }
    for (Transform* c : go.transform()->children()) Visit(*c->gameObject(), canvasScale, sink, textureSize);
}

bool UiPass::Build(FrameData& f, const TextureSize& textureSize, const TextureOpaque& opaque) {
    ++frame_;
    UiSink sink{f, opaque};
    for (Canvas* c : Canvas::RootCanvases())
        if (c->gameObject()->activeInHierarchy())
            Visit(*c->gameObject(), c->scaleFactor(), sink, textureSize);
    // Over everything: what holds the focus is never covered.
    if (const Selectable* focus = Navigation::Focused()) AddFocusRing(*focus, sink);
    return sink.covered;
}

}  // namespace sl
