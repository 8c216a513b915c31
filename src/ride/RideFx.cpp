/*
 * Each function finds one component on the object it is handed and passes a single call on to it
 * through Require, so callers deal with objects alone.
 */
#include "ride/RideFx.h"

#include "platform/anim/Animation.h"
#include "platform/anim/Animator.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"

namespace sl::ride {

namespace {

template <typename T>
T& Require(GameObject& go, const char* what) {
    // FailNullRef must not return when the lookup comes up empty, because the return below
    // dereferences the pointer.
    T* t = go.GetComponent<T>();
    if (!t) FailNullRef(what);
    return *t;
}

}  // namespace

void EnableAnimation(GameObject& go) {
    Require<Animation>(go, "Animation").set_enabled(true);
}

void FireTrigger(GameObject& go, const std::string& trigger) {
    Require<Animator>(go, "Animator").SetTrigger(trigger);
}

void SetMaterial(GameObject& go, const MaterialRef& material) {
    Require<MeshRenderer>(go, "MeshRenderer").set_material(material);
}

void PlayParticles(GameObject& go) {
    Require<ParticleSystem>(go, "ParticleSystem").Play();
}

void StopParticles(GameObject& go) {
    Require<ParticleSystem>(go, "ParticleSystem").Stop();
}

}  // namespace sl::ride
