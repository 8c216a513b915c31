/*
 * Picks one of two looks on enable and writes its fog colour and sky into the shared
 * RenderSettings.
 */
#include "props/LigthingController.h"

#include "platform/render/Lighting.h"
#include "platform/render/Material.h"
#include "platform/script/Registry.h"
#include "props/PropLevel.h"

namespace sl {

void LigthingController::OnEnable() {
    bool sea = testing;
    // Testing skips the controller lookup, so the sea look also works in a scene without a level
    // controller. Otherwise the level decides: 11 gives clay, 12 gives sea.
    if (!sea) {
        PropLevel* level = PropLevel::Current();
        if (!level) FailNullRef("GamePlayDesign.instance (LigthingController needs a level controller)");
        sea = SeaLook(false, level->SelectedLevel());
    }
    RenderSettings::fogColor = sea ? seaColor : clayColor;
    RenderSettings::skybox = sea ? skyForSea : skyForClay;
}

void LigthingController::Describe(TypeBuilder<LigthingController>& t) {
    t.field("clayColor", &LigthingController::clayColor)
        .field("seaColor", &LigthingController::seaColor)
        .field("testing", &LigthingController::testing)
        .field("skyForClay", &LigthingController::skyForClay)
        .field("skyForSea", &LigthingController::skyForSea);
}

}  // namespace sl
