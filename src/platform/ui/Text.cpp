/*
 * Keeps two pieces of state shared by the whole program: the list of enabled world labels, which a
 * label joins in OnEnable and leaves in OnDisable, and the size scale for canvas text. The rest
 * binds field names to members for loading and puts each label's text in the state dump.
 */
#include "platform/ui/Text.h"

#include <algorithm>

namespace sl {

namespace {
std::vector<TextMesh*>& Labels() {
    static std::vector<TextMesh*> v;
    return v;
}
float g_sizeScale = 1;
}  // namespace

float Text::sizeScale() {
    return g_sizeScale;
}
void Text::set_sizeScale(float scale) {
    // 0.5 gives 1, 1.5 stays 1.5 and 3 gives 2.
    g_sizeScale = scale >= 1 ? std::min(scale, 2.0f) : 1.0f;  // NaN too gives 1
}

const std::vector<TextMesh*>& TextMesh::All() {
    return Labels();
}
void TextMesh::OnEnable() {
    Labels().push_back(this);
}
void TextMesh::OnDisable() {
    // This changes the vector that All() returns by reference, so a loop over All() must not
    // enable or disable labels.
    std::erase(Labels(), this);
}

void Text::DumpState(Value& out) const {
    out["text"] = text;
}

void Text::Describe(TypeBuilder<Text>& t) {
    DescribeGraphic(t);
    t.field("text", &Text::text)
        .field("fontSize", &Text::fontSize)
        .field("fontStyle", &Text::fontStyle)
        .field("alignment", &Text::alignment)
        .field("wrap", &Text::wrap)
        .field("lineSpacing", &Text::lineSpacing)
        .field("richText", &Text::richText)
        .field("outlineColor", &Text::outlineColor)
        .field("outlineWidth", &Text::outlineWidth);
}

void TextMesh::DumpState(Value& out) const {
    out["text"] = text;
}

void TextMesh::Describe(TypeBuilder<TextMesh>& t) {
    t.field("text", &TextMesh::text)
        .field("characterSize", &TextMesh::characterSize)
        .field("fontSize", &TextMesh::fontSize)
        .field("fontStyle", &TextMesh::fontStyle)
        .field("anchor", &TextMesh::anchor)
        .field("color", &TextMesh::color);
}

}  // namespace sl
