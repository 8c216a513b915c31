/*
 * Draws the ride's extra visual cues each frame and applies the accessibility switches that calm
 * them. The shadow and the crash effect find the bike through BikeFrame, and the crash effect
 * watches the static crashed flag for a change instead of being called. Following, shadow
 * placement and calming run in LateUpdate, after the frame's Update calls.
 */
#include "ride/RideLook.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/Animation.h"
#include "platform/core/Layers.h"
#include "platform/core/Time.h"
#include "platform/physics/Physics.h"
#include "platform/render/MeshRenderer.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Text.h"
#include "ride/Motorcycle_Controller.h"

namespace sl {

namespace {

// The frame of the bike in play (a respawned one too), or nullptr.
Transform* BikeFrame() {
    GameObject* bike = GameObject::FindWithTag("OurPlayer");
    auto* mc = bike ? bike->GetComponent<Motorcycle_Controller>() : nullptr;
    Rigidbody* body = mc ? mc->body.get() : nullptr;
    return body ? body->transform() : nullptr;
}

}  // namespace

void BikeShadow::LateUpdate() {
    auto* renderer = GetComponent<MeshRenderer>();
    if (!renderer) return;
    Transform* frame = BikeFrame();
    height = -1;
    RaycastHit hit;
    // The bike's own layers are left out of the ray, which starts at the frame and could otherwise
    // hit the bike. An unknown layer name gives a negative index, which must not be used as a
    // shift.
    int bike = 0;
    for (const char* name : {"Motorcycle", "Ragdoll"})
        if (int layer = Layers::NameToLayer(name); layer >= 0) bike |= 1 << layer;
    // The ray starts at the frame, which rests restHeight up, so it is that much longer than
    // maxHeight: 6.6 with the defaults.
    if (!frame || !Physics::Raycast(frame->position(), Vector3::down(), hit, maxHeight + restHeight,
                                    Physics::DefaultRaycastLayers & ~bike, QueryTriggerInteraction::Ignore)) {
        renderer->set_enabled(false);
        return;
    }
    // With the defaults a hit 3.6 below gives height 3 and k 0.5, so the spot is scaled by 1.3 and
    // its alpha falls to 0.55 * 0.6 = 0.33.
    height = std::max(0.0f, hit.distance - restHeight);
    float k = std::clamp(height / maxHeight, 0.0f, 1.0f);
    renderer->set_enabled(true);
    // A hair above the ground, lying on its slope; the spot's face looks up along the normal.
    transform()->set_position(hit.point + hit.normal * 0.03f);
    transform()->set_rotation(Quaternion::LookRotation(hit.normal * -1.0f, Vector3::right()));
    float grow = 1 + 0.6f * k;
    transform()->set_localScale({size * grow, size * 0.55f * grow, 1});
    Color c = renderer->material()->color;
    c.a = opacity * (1 - 0.8f * k);
    renderer->material()->color = c;
}

void BikeShadow::DumpState(Value& out) const {
    out["height"] = height;
}

void FollowView::LateUpdate() {
    Transform* t = target.get();
    if (!t) return;
    Vector3 p = t->position() + offset;
    transform()->set_position({p.x, p.y, transform()->position().z});
}

void CrashImpact::Start() {
    // A crash flag already up at the start is taken as seen and sets off no burst.
    wasCrashed_ = Motorcycle_Controller::crashed;
}

void CrashImpact::Update() {
    bool crashed = Motorcycle_Controller::crashed;
    if (crashed && !wasCrashed_) {
        ++impacts;
        if (Transform* frame = BikeFrame(); frame && dust) {
            dust->transform()->set_position(frame->position());
            dust->Emit(dustCount);
        }
        if (PlayerPrefs::GetInt(kReducedMotionKey, 0) != 1 && !shaking) StartCoroutine(Shake());
    }
    wasCrashed_ = crashed;
}

Routine CrashImpact::Shake() {
    shaking = true;
    float t = 0;
    while (t < shakeSeconds) {
        co_await NextFrame();
        t += Time::deltaTime;
        // A fading wobble from two sines of unrelated rates: no draw on the game's random
        // numbers, so a replay stays what it was.
        float fade = 1 - std::min(1.0f, t / shakeSeconds);
        // Squaring the fade makes it die off quickly: halfway through, a is 0.22 * 0.25 = 0.055.
        // The step that reaches shakeSeconds has fade 0, so the last offset is zero.
        float a = shakeAmplitude * fade * fade;
        Vector3 offset{a * std::sin(t * 71.0f), a * 0.7f * std::sin(t * 53.0f + 1.3f), 0};
        transform()->set_position(transform()->position() + offset);
        co_await EndOfFrame();
        transform()->set_position(transform()->position() - offset);
    }
    shaking = false;
}

void CrashImpact::DumpState(Value& out) const {
    out["impacts"] = impacts;
    out["shaking"] = shaking;
}

void CalmFlash::OnEnable() {
    calm = access::On(access::kReducedMotion);
    Still();
}

void CalmFlash::LateUpdate() {
    // Repeated each frame because an animation or burst can be started again after enabling; calm
    // itself is read only in OnEnable.
    Still();
}

void CalmFlash::Still() {
    if (!calm) return;
    if (auto* anim = GetComponent<Animation>(); anim && anim->isPlaying()) {
        anim->Stop();
        // The animation may have been stopped partway through its scaling, so full size is set by
        // hand.
        transform()->set_localScale({1, 1, 1});
    }
    if (auto* img = GetComponent<Image>(); img && hideImage) img->set_enabled(false);
    if (auto* ps = GetComponent<ParticleSystem>(); ps && (ps->isEmitting() || ps->particleCount() > 0)) {
        // Stop ends the emission; Clear removes the particles already out.
        ps->Stop();
        ps->Clear();
    }
}

void CalmFlash::DumpState(Value& out) const {
    out["calm"] = calm;
}

void AccessSettings::Awake() {
    for (const char* key :
         {access::kReducedMotion, access::kHazardCues, access::kLargeText, access::kSubtitles})
        if (!PlayerPrefs::HasKey(key)) PlayerPrefs::SetInt(key, 0);
    ApplyTextSize();
}

void AccessSettings::ApplyTextSize() {
    Text::set_sizeScale(access::TextScale());
}

}  // namespace sl
