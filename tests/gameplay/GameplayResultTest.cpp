// The result count-up chain, the star reveal and the finish scenery, on plain objects.
#include <set>

#include "gameplay/GameplayTestSupport.h"
#include "gameplay/LetterTyping.h"
#include "gameplay/PlaceVictoryObject.h"
#include "gameplay/SwitchAnimation.h"
#include "gameplay/starFxController.h"
#include "platform/anim/Animation.h"
#include "platform/anim/AnimationClip.h"

namespace sl {
namespace {

using test::LevelFixture;

// These tests build the components on bare objects and drive them with the engine's clock. A
// component's fields are filled in while its object is switched off, and switching the object on
// then starts it, so nothing runs with half its settings.
struct GameplayResultTest : LevelFixture {
    // A label with a count-up, authored switched off like the chain's later links.
    LetterTyping* Label(const std::string& name, const std::string& value, std::vector<std::string> fillers,
                        float delay, bool enabled) {
        GameObject* go = GameObject::Create(name);
        // Off before the component is added, so that the count-up cannot start before its value,
        // fillers and delay are set. The caller switches the object on; `enabled` decides whether
        // the label then starts by itself or waits for the chain.
        go->SetActive(false);
        Text* text = go->AddComponent<Text>();
        text->text = "-";
        auto* lt = go->AddComponent<LetterTyping>();
        lt->MyText = text;
        lt->orginalValue = value;
        lt->randomValues = std::move(fillers);
        lt->initalDelay = delay;
        lt->set_enabled(enabled);
        return lt;
    }
    static std::string Shown(LetterTyping* lt) { return lt->MyText->text; }
};

TEST_F(GameplayResultTest, ChainTimingAndAZeroThatPassesOnAtOnce) {
    LetterTyping* first = Label("First", "150", {"7", "42", "13"}, 0.2f, true);
    // If this link waited out its own 0.5 s delay, Last could not appear before 0.9 s. The table
    // below expects it at 0.4 + 0.1 + 0.05 = 0.55 s, so the zero must add no time.
    LetterTyping* zero = Label("Zero", "0", {"1", "2"}, 0.5f, false);
    LetterTyping* last = Label("Last", "30", {}, 0.1f, false);
    first->_nextToShow = zero;
    zero->_nextToShow = last;
    zero->gameObject()->SetActive(true);
    last->gameObject()->SetActive(true);
    first->gameObject()->SetActive(true);

    // First: 0.2 s, then a filler every 0.05 s, the value at 0.2 + 4 x 0.05 = 0.4 s.
    struct Step {
        double at;
        const char* first;
        const char* last;
    } steps[] = {{0.18, "-", "-"},  {0.22, "7", "-"},   {0.27, "42", "-"},  {0.32, "13", "-"},
                 {0.38, "13", "-"}, {0.42, "150", "-"}, {0.53, "150", "-"}, {0.57, "150", "30"}};
    double now = 0;
    for (const Step& s : steps) {
        // The table holds times since the start, while StepSeconds takes a duration, hence the
        // difference from the previous row.
        engine.StepSeconds(s.at - now);
        now = s.at;
        EXPECT_EQ(Shown(first), s.first) << "at " << s.at;
        EXPECT_EQ(Shown(zero), "-") << "a 0 leaves its label as it is";
        EXPECT_EQ(Shown(last), s.last)
            << "at " << s.at << ": no filler list, shown 0.1 + 0.05 s after the first";
    }
    // It was built disabled, so only the chain can have switched it on.
    EXPECT_TRUE(zero->enabled());
}

TEST_F(GameplayResultTest, TickPerFillerAndStopping) {
    Load(1);
    LetterTyping* lt = Label("Ticks", "99", {"1", "2", "3"}, 0, true);
    lt->play_ticksound = true;
    lt->gameObject()->SetActive(true);
    // A shot can still be listed on later frames, so the ids are collected in a set and each tick
    // counts once.
    std::set<uint64_t> ticks;
    for (int frame = 0; frame < 20; ++frame) {
        for (auto& shot : PlaySound::voicOvers->oneShots())
            if (shot.clip && shot.clip->name() == "typing_tick") ticks.insert(shot.id);
        engine.StepFrames(1);
    }
    EXPECT_EQ(ticks.size(), size_t(3)) << "one tick per filler text";

    // Switching the component off does not stop a running count-up; deactivating does.
    LetterTyping* a = Label("A", "5", {"x", "y"}, 0.1f, true);
    a->gameObject()->SetActive(true);
    // The count-up is already running here. With two fillers its value is due at 0.1 + 3 x 0.05 =
    // 0.25 s, well within the 0.55 s stepped in all.
    a->set_enabled(false);
    LetterTyping* b = Label("B", "6", {"x", "y"}, 0.1f, true);
    b->gameObject()->SetActive(true);
    engine.StepSeconds(0.05);
    // Only 0.05 s of the 0.1 s delay has passed, so no filler has been shown yet and the label
    // must keep its dash.
    b->gameObject()->SetActive(false);
    engine.StepSeconds(0.5);
    EXPECT_EQ(Shown(a), "5");
    EXPECT_EQ(Shown(b), "-");
}

TEST_F(GameplayResultTest, StarRevealOneAfterAnother) {
    GameObject* go = GameObject::Create("Stars");
    go->SetActive(false);
    std::vector<GameObject*> fx;
    auto* reveal = go->AddComponent<starFxController>();
    for (int i = 0; i < 3; ++i) {
        fx.push_back(GameObject::Create("Fx", go->transform()));
        reveal->starFX.push_back(fx.back());
    }
    reveal->delay = 0.25f;
    // The number of stars to reveal: two of the three effects, so the third must stay off to the
    // end.
    reveal->ea = 2;
    go->SetActive(true);
    EXPECT_EQ(starFxController::myStarFxController.get(), reveal);
    engine.StepFrames(1);  // Start: all three off
    EXPECT_FALSE(fx[0]->activeSelf());
    // Star n is due n x 0.25 s after the start. The steps stop just short of 0.25 s, just past it
    // at 0.28 s, and at 0.53 s, past the second star's 0.5 s.
    engine.StepSeconds(0.22);
    EXPECT_FALSE(fx[0]->activeSelf());
    engine.StepSeconds(0.06);
    EXPECT_TRUE(fx[0]->activeSelf());
    EXPECT_FALSE(fx[1]->activeSelf());
    engine.StepSeconds(0.25);
    EXPECT_TRUE(fx[1]->activeSelf());
    engine.StepSeconds(1);
    EXPECT_FALSE(fx[2]->activeSelf());
    EXPECT_TRUE(reveal->isEnd);

    PressKey(KeyCode::DownArrow);  // the reveal replays
    EXPECT_FALSE(fx[0]->activeSelf());
    EXPECT_FALSE(reveal->isEnd);
    // Past 0.5 s again, counted from the key press: the replay runs through the same delays from
    // the first star.
    engine.StepSeconds(0.6);
    EXPECT_TRUE(fx[1]->activeSelf());

    reveal->ea = 0;
    reveal->Reset();
    engine.StepSeconds(1);
    EXPECT_FALSE(fx[0]->activeSelf()) << "no stars: none shows";
    // The count is larger than the list, so the reveal has to stop at the third effect, due at
    // 0.75 s.
    reveal->ea = 7;  // more than there are effects
    reveal->Reset();
    engine.StepSeconds(2);
    EXPECT_TRUE(fx[2]->activeSelf());
}

TEST_F(GameplayResultTest, VictoryObjectAndDoubleCoinsAnimation) {
    GameObject* spot = GameObject::Create("Spot");
    spot->transform()->set_position({12, 4, 0});
    GameObject* rider = GameObject::Create("VictoryRider");
    rider->transform()->set_position({0, 1.5f, 0});
    rider->SetActive(false);
    rider->AddComponent<PlaceVictoryObject>()->posForRider = spot->transform();
    rider->SetActive(true);
    // With game time stopped the rider is still moved, somewhere between 0.08 s and 0.13 s, so the
    // delay must not depend on the time scale.
    Time::timeScale = 0;  // real time
    engine.StepSeconds(0.08);
    EXPECT_EQ(rider->transform()->position().x, 0);
    engine.StepSeconds(0.05);
    EXPECT_EQ(rider->transform()->position(), (Vector3{12, 4, 0}));
    // 1.5 is the height the rider started at, not the 4 of the spot it was moved to.
    EXPECT_TRUE(Log::Contains("Placed..1.5"));

    GameObject* button = GameObject::Create("double");
    auto* anim = button->AddComponent<Animation>();
    anim->playAutomatically = false;
    for (const char* name : {"Idle", "DoubleCoinsAnimaiton"}) {
        auto clip = std::make_shared<AnimationClip>();
        clip->name = name;
        clip->length = 1;
        clip->wrapMode = WrapMode::Loop;
        anim->AddClip(clip);
    }
    // Idle loops, so it is still playing when ChangeAnimation is called and the other clip has to
    // start over a running one.
    anim->Play("Idle");
    button->AddComponent<SwitchAnimation>()->ChangeAnimation();
    EXPECT_TRUE(anim->IsPlaying("DoubleCoinsAnimaiton"));
}

}  // namespace
}  // namespace sl
