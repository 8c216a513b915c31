#pragma once
// The progress strip: a bike marker follows the bike's world x towards a finish marker
// placed at the finish's x; the markers keep their own y and z.
#include "platform/core/Behaviour.h"
#include "platform/core/Transform.h"

namespace sl {

template <typename C>
class TypeBuilder;

class CheckPointMap : public Behaviour {
  public:
    Ref<Transform> Player;         // the bike body (tag "BikeBody")
    Ref<Transform> FlagTransform;  // the finish (tag "Finish")
    Ref<Transform> MPlayer;
    Ref<Transform> MFlagTransform;

    void Start() override;
    void Update() override;

    static void Describe(TypeBuilder<CheckPointMap>& t);
};

}  // namespace sl
