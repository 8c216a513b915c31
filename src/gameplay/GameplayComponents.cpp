/*
 * Enters the level's script classes and the props' script classes in the Registry, each under a
 * text name. It is one function with no state of its own: everything it does ends up in the
 * Registry, through one Register call per class. A further class takes two edits here, its header
 * among the includes and its own line in the function.
 */
#include "gameplay/GameplayComponents.h"

#include "gameplay/CheckPointMap.h"
#include "gameplay/Checkpoint.h"
#include "gameplay/DeadTime.h"
#include "gameplay/GamePlayDesign.h"
#include "gameplay/GhostRun.h"
#include "gameplay/InstantReplay.h"
#include "gameplay/LetterTyping.h"
#include "gameplay/PlaceVictoryObject.h"
#include "gameplay/ReadFileData.h"
#include "gameplay/RetryToCountinue.h"
#include "gameplay/StarTimerBarHandler.h"
#include "gameplay/SwitchAnimation.h"
#include "gameplay/VoiceCaptions.h"
#include "gameplay/starFxController.h"
#include "platform/script/Registry.h"
#include "props/AddRigidBody.h"
#include "props/AnimationTriggers.h"
#include "props/DisableCutSceneObject.h"
#include "props/DisableDialogAfterDelay.h"
#include "props/EnableRandomChild.h"
#include "props/HazardCue.h"
#include "props/LigthingController.h"
#include "props/ProbEnabler.h"
#include "props/RandomAnimation.h"
#include "props/Rotators.h"
#include "props/SpriteAnimation.h"
#include "props/StartAnimateParent.h"
#include "props/helicopterTrigger.h"
#include "props/landmines.h"

namespace sl {

// The type goes in as a template argument and the name as a separate literal, so the compiler does
// not check that they agree. A renamed class keeps its old registered name until the string is
// changed too. No type and no name is given twice in the list.
void RegisterGameplayComponents() {
    Registry::Register<GamePlayDesign>("GamePlayDesign");
    Registry::Register<ReadFileData>("ReadFileData");
    Registry::Register<StarTimerBarHandler>("StarTimerBarHandler");
    Registry::Register<Checkpoint>("Checkpoint");
    Registry::Register<RetryToCountinue>("RetryToCountinue");
    Registry::Register<CheckPointMap>("CheckPointMap");
    Registry::Register<DeadTime>("DeadTime");
    Registry::Register<LetterTyping>("LetterTyping");
    Registry::Register<starFxController>("starFxController");
    Registry::Register<PlaceVictoryObject>("PlaceVictoryObject");
    Registry::Register<SwitchAnimation>("SwitchAnimation");
    Registry::Register<GhostRun>("GhostRun");
    Registry::Register<VoiceCaptions>("VoiceCaptions");
    Registry::Register<InstantReplay>("InstantReplay");

    // The props from here on are a group for the reader only: no line uses the result of another.
    Registry::Register<landmines>("landmines");
    Registry::Register<HazardCue>("HazardCue");
    Registry::Register<helicopterTrigger>("helicopterTrigger");
    Registry::Register<AddRigidBody>("AddRigidBody");
    Registry::Register<AnimationTriggers>("AnimationTriggers");
    Registry::Register<ProbEnabler>("ProbEnabler");
    Registry::Register<EnableRandomChild>("EnableRandomChild");
    Registry::Register<rotate>("rotate");
    Registry::Register<rotateRamp>("rotateRamp");
    Registry::Register<rotateFan>("rotateFan");
    Registry::Register<RandomAnimation>("RandomAnimation");
    Registry::Register<StartAnimateParent>("StartAnimateParent");
    Registry::Register<SpriteAnimation>("SpriteAnimation");
    Registry::Register<DisableDialogAfterDelay>("DisableDialogAfterDelay");
    // The string follows the class name letter for letter, as on the other lines; changing only
    // the string would register the type under a different name.
    Registry::Register<DisbaleDirtParticleAfterDelay>("DisbaleDirtParticleAfterDelay");
    Registry::Register<LigthingController>("LigthingController");
    Registry::Register<DisableCutSceneObject>("DisableCutSceneObject");
}

}  // namespace sl
