#pragma once
// Layer names, 0..31. The engine's defaults, plus the game's own from content/layers.json.
#include <string>

namespace sl {

class Layers {
  public:
    static int NameToLayer(const std::string& name);  // -1 when unknown
    static std::string LayerToName(int layer);        // "" when unnamed
    static void Define(int layer, const std::string& name);
    // Reads {"8": "Bike", ...}; false with a message naming the file on a bad file.
    static bool LoadFile(const std::string& path, std::string& error);
    static void ResetDefaults();
};

}  // namespace sl
