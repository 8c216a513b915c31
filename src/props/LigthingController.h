#pragma once
// The lighting look of a level: the sea look (its fog colour and sky) from level 12 on or
// when testing, the clay look below.
#include <memory>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"

namespace sl {

struct Material;
template <typename C>
class TypeBuilder;

class LigthingController : public Behaviour {
  public:
    static constexpr int kFirstSeaLevel = 12;

    Color clayColor{0.8f, 0.7f, 0.55f, 1};
    Color seaColor{0.55f, 0.75f, 0.9f, 1};
    bool testing = false;
    std::shared_ptr<Material> skyForClay;
    std::shared_ptr<Material> skyForSea;

    void OnEnable() override;
    static bool SeaLook(bool testing, int level) { return testing || level >= kFirstSeaLevel; }
    static void Describe(TypeBuilder<LigthingController>& t);
};

}  // namespace sl
