#pragma once
// The rider's body: one trigger collider on a part of the jointed rider. Everything it
// enters goes through one handler that sorts it by tag and decides the run: the finish
// (reward, unlock, result numbers), a crash (anything outside the harmless tags) or the
// water; on the way it collects pickups and course checkpoints and starts prop animations.
#include "platform/audio/AudioSource.h"
#include "platform/core/Behaviour.h"
#include "platform/script/Registry.h"
#include "platform/ui/Text.h"
#include "state/RunState.h"

namespace sl {

class BodyTrigger : public Behaviour, public BodyTriggerState {
  public:
    AudioClipRef bonesCrackSound, hitSound, oohCrowdSound;
    Ref<AudioSource> bonesCrackSC, hitSC, oohCrowdSC;
    Ref<Text> winText, crashText;
    Color winTextColor = Color::white();
    Color crashTextColor = Color::white();
    Ref<GameObject> GreenLight;
    Ref<GameObject> riderWithRig;
    Ref<GameObject> victoryRider;
    Ref<GameObject> frontTyre, backTyre, bodyBike, bodyhandleBike, bodychainBike;
    int total = 0;
    float time = 0;

    void Start() override;
    void OnTriggerEnter(Collider* obj) override;
    Routine EnableVictoryRiders();

    void DumpState(Value& out) const override;
    static void Describe(TypeBuilder<BodyTrigger>& t);

  private:
    void Finish();
    void Signal(Collider* obj);
    void StarPickup(Collider* obj, int index);
    void Crash();
    // The lifetime statistics of a run: flips and riding time.
    void CountStatistics(int backFlips, int frontFlips, float seconds);
    AudioSource* AddCrashSource(const AudioClipRef& clip);
};

}  // namespace sl
