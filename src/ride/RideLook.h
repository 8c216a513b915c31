#pragma once
// How the ride reads on screen beyond the bike itself: a soft shadow on the ground under the
// bike that shows how high it flies, and the jolt of a crash (a dust burst and a short shake
// of the view, which the player's reduced-motion switch turns off).
#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/render/ParticleSystem.h"
#include "platform/script/Registry.h"
#include "state/Accessibility.h"

namespace sl {

// On an object with a MeshRenderer (a soft round spot): each frame it lies on the ground
// straight under the bike's frame, growing and fading as the bike rises, and hides while
// there is no bike or no ground within `maxHeight`.
class BikeShadow : public Behaviour {
  public:
    float restHeight = 0.6f;  // the frame's height above the ground when both wheels are down
    float maxHeight = 6;      // no shadow higher than this above the ground
    float size = 1.6f;        // its length on the ground at rest (world units)
    float opacity = 0.55f;    // at rest; it fades to a fifth of this at maxHeight
    float height = -1;        // the frame's height above the ground last frame; -1: none

    void LateUpdate() override;
    void DumpState(Value& out) const override;

    static void Describe(TypeBuilder<BikeShadow>& t) {
        t.field("restHeight", &BikeShadow::restHeight)
            .field("maxHeight", &BikeShadow::maxHeight)
            .field("size", &BikeShadow::size)
            .field("opacity", &BikeShadow::opacity);
    }
};

// On the ride camera. When the bike crashes: a burst of `dust` where the frame is and, unless
// the settings switch "ReducedMotion" is 1, a shake of the view that dies away over
// `shakeSeconds`. The shake is put on after the camera rig has moved and taken off again after
// the frame is drawn, so the rig never follows its own shake.
class CrashImpact : public Behaviour {
  public:
    static constexpr const char* kReducedMotionKey = access::kReducedMotion;  // int, 1: no shake

    Ref<ParticleSystem> dust;
    int dustCount = 40;
    float shakeSeconds = 0.4f;
    float shakeAmplitude = 0.22f;  // world units at the start of the shake
    bool shaking = false;
    int impacts = 0;  // crashes seen in this scene

    void Start() override;
    void Update() override;
    void DumpState(Value& out) const override;

    static void Describe(TypeBuilder<CrashImpact>& t) {
        t.field("dust", &CrashImpact::dust)
            .field("dustCount", &CrashImpact::dustCount)
            .field("shakeSeconds", &CrashImpact::shakeSeconds)
            .field("shakeAmplitude", &CrashImpact::shakeAmplitude);
    }

  private:
    Routine Shake();
    bool wasCrashed_ = false;
};

// Keeps its object at `offset` from `target` in x and y (its own z stays): a level's weather
// (rain, blown dust) goes along with the view instead of filling the whole course.
class FollowView : public Behaviour {
  public:
    Ref<Transform> target;
    Vector3 offset;

    void LateUpdate() override;

    static void Describe(TypeBuilder<FollowView>& t) {
        t.field("target", &FollowView::target).field("offset", &FollowView::offset);
    }
};

// On a burst, a flash or a bright blast (flip bursts, the garage's flash, a mine's blast,
// fireworks). With the reduced-motion switch on it is kept still and dark: its pop animation is
// stopped at full size, and with `hideImage` its picture is hidden (a label on it stays), its
// particles are never shown. Off, it does nothing.
class CalmFlash : public Behaviour {
  public:
    bool hideImage = true;
    bool calm = false;

    void OnEnable() override;
    void LateUpdate() override;
    void DumpState(Value& out) const override;
    static void Describe(TypeBuilder<CalmFlash>& t) { t.field("hideImage", &CalmFlash::hideImage); }

  private:
    void Still();
};

// On each scene's canvas: writes the accessibility switches that are not in the store yet as
// off (so a state dump shows every one from the first start), and keeps the labels' size
// (Text::sizeScale) on what "LargeText" asks for, at once when the switch is turned.
class AccessSettings : public Behaviour {
  public:
    void Awake() override;
    void Update() override { ApplyTextSize(); }
    static void ApplyTextSize();
    static void Describe(TypeBuilder<AccessSettings>&) {}
};

}  // namespace sl
