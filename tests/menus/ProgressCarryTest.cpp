// The settings screen's progress import, as the browser build runs it (the picker and the
// question box answered here): a damaged file is refused with nothing changed, the player sees
// the changes and may say no, and a yes replaces the store and starts the menu again. The pair
// hides itself where files cannot be picked (the desktop: the command line does it there).
#include <gtest/gtest.h>

#include "menus/MenusTestSupport.h"
#include "menus/ProgressCarry.h"
#include "platform/store/ProgressFile.h"

namespace sl {
namespace {

struct ProgressCarryTest : test::MenusFixture {
    ~ProgressCarryTest() override { Application::SetAnswerForTests(false); }
};

TEST_F(ProgressCarryTest, AFileIsCheckedShownAndOnlyThenImported) {
    LoadMenu();
    GameObject* go = GameObject::Create("ProgressCarry");
    auto* carry = go->AddComponent<ProgressCarry>();
    EXPECT_FALSE(go->activeSelf()) << "no file picker on the desktop: the pair hides";

    PlayerPrefs::SetInt("coins", 7);
    const std::map<std::string, StoreValue> before = PlayerPrefs::Current().All();
    std::string text, error;
    ASSERT_TRUE(ProgressText({{"coins", int32_t(500)}, {"star0", int32_t(3)}}, text, error)) << error;

    std::string damaged = text;
    damaged[damaged.find("500")] = '9';
    EXPECT_FALSE(carry->Import("p.json", damaged));
    EXPECT_NE(Application::LastMessage().find("p.json is damaged: its checksum does not match"),
              std::string::npos)
        << Application::LastMessage();
    EXPECT_EQ(PlayerPrefs::Current().All(), before);

    Application::SetAnswerForTests(false);
    EXPECT_FALSE(carry->Import("p.json", text));
    EXPECT_NE(Application::LastMessage().find("\ncoins: 7 -> 500"), std::string::npos)
        << Application::LastMessage();
    EXPECT_NE(Application::LastMessage().find("\nstar0: (none) -> 3"), std::string::npos);
    EXPECT_EQ(PlayerPrefs::Current().All(), before) << "a no changes nothing";

    Application::SetAnswerForTests(true);
    EXPECT_TRUE(carry->Import("p.json", text));
    EXPECT_EQ(PlayerPrefs::GetInt("coins"), 500);
    EXPECT_EQ(PlayerPrefs::GetInt("star0"), 3);
    EXPECT_FALSE(PlayerPrefs::HasKey("PopCount")) << "the store holds the file's values and no others";
    engine.StepFrames(3);
    EXPECT_EQ(PlayerPrefs::GetInt("PopCount"), 1) << "the menu started again on the new progress";
}

}  // namespace
}  // namespace sl
