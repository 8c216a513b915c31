/*
 * Keeps one table of 32 layer names for the whole process, which the lookups, Define and
 * ResetDefaults share. LoadFile parses a file and passes its entries to Define, on top of the
 * names already there. Load before looking names up, since an unknown name gives -1.
 */
#include "platform/core/Layers.h"

#include <array>
#include <cstdlib>

#include "platform/core/Resources.h"
#include "platform/core/Value.h"

namespace sl {

namespace {
std::array<std::string, 32>& Names() {
    static std::array<std::string, 32> names = [] {
        std::array<std::string, 32> n;
        n[0] = "Default";
        n[1] = "TransparentFX";
        n[2] = "Ignore Raycast";
        n[4] = "Water";
        n[5] = "UI";
        return n;
    }();
    return names;
}
}  // namespace

// Skipping unnamed slots makes an empty name give -1; if two layers share a name, the lowest
// number wins.
int Layers::NameToLayer(const std::string& name) {
    auto& n = Names();
    for (int i = 0; i < 32; ++i)
        if (!n[size_t(i)].empty() && n[size_t(i)] == name) return i;
    return -1;
}

std::string Layers::LayerToName(int layer) {
    return layer >= 0 && layer < 32 ? Names()[size_t(layer)] : "";
}

void Layers::Define(int layer, const std::string& name) {
    if (layer >= 0 && layer < 32) Names()[size_t(layer)] = name;
}

void Layers::ResetDefaults() {
    // Keep this list the same as the initial one in Names().
    auto& n = Names();
    n = {};
    n[0] = "Default";
    n[1] = "TransparentFX";
    n[2] = "Ignore Raycast";
    n[4] = "Water";
    n[5] = "UI";
}

bool Layers::LoadFile(const std::string& path, std::string& error) {
    std::string text;
    if (!Resources::ReadFile(path, text, error)) return false;
    Value v;
    std::string perr;
    if (!Value::Parse(text, v, perr) || !v.isObject()) {
        error = path + ": " + (perr.empty() ? "expected an object of layer numbers to names" : perr);
        return false;
    }
    for (auto& [k, name] : v.asObject()) {
        char* end = nullptr;
        long idx = std::strtol(k.c_str(), &end, 10);
        // A key such as "8x" leaves *end set and is refused. Entries defined before the bad one
        // stay defined.
        if (!end || *end || idx < 0 || idx > 31 || !name.isString()) {
            error = path + ": \"" + k + "\": expected a layer number 0..31 naming a string";
            return false;
        }
        Define(int(idx), name.asString());
    }
    return true;
}

}  // namespace sl
