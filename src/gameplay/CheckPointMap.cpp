/*
 * Finds the bike and the finish by tag once in Start, then copies the bike's x onto its marker
 * each frame. The finish marker is placed only in Start, so a finish that moved later would not be
 * followed.
 */
#include "gameplay/CheckPointMap.h"

#include "platform/core/GameObject.h"
#include "platform/script/Registry.h"

namespace sl {

namespace {
Transform* Tagged(const char* tag) {
    GameObject* go = GameObject::FindWithTag(tag);
    // A missing tag is reported here by name, before the transform is used.
    if (!go) FailNullRef(tag);
    return go->transform();
}
void FollowX(Transform& marker, const Transform& target) {
    Vector3 p = marker.position();
    marker.set_position({target.position().x, p.y, p.z});
}
}  // namespace

void CheckPointMap::Start() {
    Player = Tagged("BikeBody");
    FollowX(*MPlayer, *Player);
    FlagTransform = Tagged("Finish");
    FollowX(*MFlagTransform, *FlagTransform);
}

void CheckPointMap::Update() {
    FollowX(*MPlayer, *Player);
}

void CheckPointMap::Describe(TypeBuilder<CheckPointMap>& t) {
    t.field("Player", &CheckPointMap::Player)
        .field("FlagTransform", &CheckPointMap::FlagTransform)
        .field("MPlayer", &CheckPointMap::MPlayer)
        .field("MFlagTransform", &CheckPointMap::MFlagTransform);
}

}  // namespace sl
