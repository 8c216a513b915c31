/*
 * Reads materials from scene values and writes them back. A string is taken as a file path and
 * goes through LoadFile, which hands the same object to each field naming that path, while an
 * inline object is parsed into a new material. Write goes the other way, giving a path for the
 * shared object and a full set of keys otherwise.
 */
#include "platform/render/Material.h"

#include <map>

#include "platform/script/ContentFile.h"

namespace sl {

namespace {
// FieldCodec readers need a LoadContext; this stub drops deferred work and makes an object
// reference fail with a message.
struct NoRefs : LoadContext {
    void Defer(std::function<bool(std::string&)>) override {}
    GameObject* Resolve(const Value&, std::string& e) override {
        e = "materials hold no references";
        return nullptr;
    }
    const std::string& ContentDir() const override {
        static std::string s;
        return s;
    }
};

// Holds strong references that nothing here erases, so a loaded file material stays in memory and
// its file is not read again.
std::map<std::string, std::shared_ptr<Material>>& Files() {
    static std::map<std::string, std::shared_ptr<Material>> m;
    return m;
}
}  // namespace

// Stops at the first bad key and leaves the keys already read changed in out, so a caller that
// must keep its old values parses into a fresh object.
bool Material::Parse(const Value& v, Material& out, std::string& error) {
    if (!v.isObject()) return error = "a material must be an object or a material file path", false;
    NoRefs ctx;
    for (auto& [k, val] : v.asObject()) {
        std::string e;
        bool ok = true;
        if (k == "name")
            ok = FieldCodec<std::string>::Read(val, out.name, ctx, e);
        else if (k == "shader")
            ok = FieldCodec<ShaderKind>::Read(val, out.shader, ctx, e);
        else if (k == "color")
            ok = FieldCodec<Color>::Read(val, out.color, ctx, e);
        else if (k == "texture")
            ok = FieldCodec<std::string>::Read(val, out.texture, ctx, e);
        else if (k == "tiling")
            ok = FieldCodec<Vector2>::Read(val, out.tiling, ctx, e);
        else if (k == "transparent")
            ok = FieldCodec<bool>::Read(val, out.transparent, ctx, e);
        else if (k == "skyTop")
            ok = FieldCodec<Color>::Read(val, out.skyTop, ctx, e);
        else if (k == "skyHorizon")
            ok = FieldCodec<Color>::Read(val, out.skyHorizon, ctx, e);
        else if (k == "skyBottom")
            ok = FieldCodec<Color>::Read(val, out.skyBottom, ctx, e);
        else
            ok = (e = "unknown key (name, shader, color, texture, tiling, transparent, skyTop, skyHorizon, "
                      "skyBottom)",
                  false);
        if (!ok) return error = "material." + k + ": " + e, false;
    }
    return true;
}

Value Material::ToValue() const {
    Value v = Value::MakeObject();
    if (!name.empty()) v["name"] = name;
    // The enum value is the table index, so kShaderKindNames must stay in enum order.
    v["shader"] = kShaderKindNames[int(shader)].second;
    v["color"] = WriteFloats(&color.r, 4);
    if (!texture.empty()) v["texture"] = texture;
    v["tiling"] = WriteFloats(&tiling.x, 2);
    v["transparent"] = transparent;
    if (shader == ShaderKind::Sky) {
        v["skyTop"] = WriteFloats(&skyTop.r, 4);
        v["skyHorizon"] = WriteFloats(&skyHorizon.r, 4);
        v["skyBottom"] = WriteFloats(&skyBottom.r, 4);
    }
    return v;
}

std::shared_ptr<Material> Material::LoadFile(const std::string& path, std::string& error) {
    if (auto it = Files().find(path); it != Files().end()) return it->second;
    std::shared_ptr<Material> m = LoadContentFile<Material>(path, error);
    // Only successes are stored, so a path that failed is tried again on the next request.
    if (m) Files()[path] = m;
    return m;
}

bool FieldCodec<std::shared_ptr<Material>>::Read(const Value& v, std::shared_ptr<Material>& out, LoadContext&,
                                                 std::string& err) {
    if (v.isNull()) return out = nullptr, true;
    if (v.isString()) return (out = Material::LoadFile(v.asString(), err)) != nullptr;
    // A failed parse leaves out as it was; a failed file load above sets it to null.
    auto m = std::make_shared<Material>();
    if (!Material::Parse(v, *m, err)) return false;
    out = std::move(m);
    return true;
}

Value FieldCodec<std::shared_ptr<Material>>::Write(const std::shared_ptr<Material>& m, const SaveContext&) {
    if (!m) return Value{};
    // A shared file material stays shared in copies; anything else is written out whole.
    auto it = m->file.empty() ? Files().end() : Files().find(m->file);
    // The pointer check matters: a recoloured copy may still carry the file name, and writing just
    // the path would lose its changes.
    if (it != Files().end() && it->second == m) return m->file;
    return m->ToValue();
}

}  // namespace sl
