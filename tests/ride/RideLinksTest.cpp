// The ride reaches the level controller, the count-up labels and the prop switches by the
// names their scene files use; those names must stay registered on the real classes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "components.h"
#include "platform/script/Registry.h"
#include "ride/LevelLinks.h"

namespace sl {
namespace {

// Checks a table of type names, each with the field and method names the ride looks up, against
// the registry once the game's components are registered. A missing type ends the test, since its
// members could not be searched; a missing field or method is only reported, so one run lists
// every gap up to that point.
TEST(RideLinks, TheNamesTheRideUsesAreRegisteredOnTheRealClasses) {
    RegisterGameComponents();
    struct Need {
        std::string type;
        std::vector<std::string> fields, methods;
    };
    const std::vector<Need> needs = {
        {links::Types::gameplay,
         {"HUD",
          "backflipText",
          "frontflipText",
          "backflipParticle",
          "frontflipParticle",
          "map",
          "mainCamera",
          "_fireWorksParticles",
          "SignalLightGreen",
          "BFCount",
          "FFCount",
          "FFScore",
          "BFScore",
          "coinsScore",
          "LevelCompleteScore",
          "LevelCompletedNumber",
          "timeScore",
          "timeBonus",
          "totalScore",
          "StartTimer",
          "isPlayingCutScene"},
         {"LevelComplete", "TryAgainPanel", "LevelFail", "SetFrontFlipTextCounter"}},
        {links::Types::letterTyping, {"orginalValue"}, {}},
        {links::Types::probEnabler, {}, {"EnableProb"}},
    };
    for (const Need& n : needs) {
        const TypeInfo* info = Registry::Find(n.type);
        ASSERT_NE(info, nullptr) << n.type;
        for (const std::string& f : n.fields) EXPECT_NE(info->findField(f), nullptr) << n.type << "." << f;
        for (const std::string& m : n.methods)
            EXPECT_NE(info->findMethod(m), nullptr) << n.type << "." << m << "()";
    }
    // A matching name is not enough: the registry also records what kind of argument a method
    // takes, so changing either parameter's type fails here even though the name lookups above
    // still pass.
    EXPECT_EQ(Registry::Find("GamePlayDesign")->findMethod("TryAgainPanel")->arg, ArgKind::Float);
    EXPECT_EQ(Registry::Find("GamePlayDesign")->findMethod("SetFrontFlipTextCounter")->arg, ArgKind::String);
}

}  // namespace
}  // namespace sl
