/*
 * Checks the UI from layout to events: where rectangles land on screen, which widget a touch
 * reaches, what buttons and sliders then call, which bindings a scene load refuses, and what the
 * state dump reports. The fixture sets a 1280x720 screen, registers a recording component and adds
 * the input and UI systems; a test then loads a scene, either a fixture or one it writes itself.
 * Touches are injected and take effect at the next engine step, so a step has to stand between an
 * injection and its check. Bound events end up as lines in the receiver's list, which Calls()
 * hands over and empties, so every check covers just the time since the last one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/core/StateDump.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"
#include "platform/render/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"

namespace sl {
namespace {

// Records what the bound UI events call.
class UiTestReceiver : public Component {
  public:
    // Oldest first, so comparing the whole list checks the order of the calls as well as their
    // number.
    std::vector<std::string> calls;
    void Say(std::string what) { calls.push_back(what); }
    void Hold(bool on) { calls.push_back(on ? "hold on" : "hold off"); }
    void Count(int n) { calls.push_back("count " + std::to_string(n)); }
    // Rounds to whole percent, so 0.75 gives "volume 75" and a float just short of a whole percent
    // does not lose one.
    void Volume(float v) { calls.push_back("volume " + std::to_string(int(std::lround(v * 100)))); }
    // Scene files bind to these names. A method left out here cannot be bound: the load fails, as
    // it does for "Nope" in the bad-binding test.
    static void Describe(TypeBuilder<UiTestReceiver>& t) {
        t.method("Say", &UiTestReceiver::Say)
            .method("Hold", &UiTestReceiver::Hold)
            .method("Count", &UiTestReceiver::Count)
            .method("Volume", &UiTestReceiver::Volume);
    }
};

// Loads no scene itself, since the tests use different ones. The receiver type is registered here
// so that it is known before any of them loads.
struct UiTest : test::EngineFixture {
    UiTest() {
        Screen::SetSize(1280, 720);
        Registry::Register<UiTestReceiver>("UiTestReceiver");
        engine.AddSystem(std::make_unique<InputSystem>());
        engine.AddSystem(std::make_unique<UiSystem>());
    }
    ~UiTest() override { Screen::Reset(); }
    // Has to return void, because gtest's ASSERT macros leave the function with a plain return.
    void Load(const std::string& fixture) {
        std::string err;
        ASSERT_TRUE(engine.scenes().LoadNow(test::FixturePath(fixture), &err)) << err;
    }
    // Null both when there is no object at the path and when the object lacks the component.
    template <typename T>
    T* Get(const std::string& path) {
        GameObject* go = GameObject::Find(path);
        return go ? go->GetComponent<T>() : nullptr;
    }
    std::vector<std::string> Calls() { return std::exchange(Get<UiTestReceiver>("Receiver")->calls, {}); }
    // A finger down at `p` one frame and up the next.
    void Tap(Vector2 p) {
        // The press is handled in the first step and the click comes with the release in the
        // second, so both are over when Tap returns.
        Input::InjectTouch(1, p, true);
        engine.Step();
        Input::InjectTouch(1, p, false);
        engine.Step();
    }
};

// Allows a hundredth of a pixel for the float error that scaling and turning bring in, which exact
// comparison would trip over.
void ExpectRect(const Rect& got, const Rect& want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 0.01) << what;
    EXPECT_NEAR(got.y, want.y, 0.01) << what;
    EXPECT_NEAR(got.width, want.width, 0.01) << what;
    EXPECT_NEAR(got.height, want.height, 0.01) << what;
}

// The canvas scale follows the height here: 1080 / 720 = 1.5, and 2400 / 1.5 leaves 1600 units of
// width. Margins and sizes grow by 1.5, while anchored widgets also follow the wider canvas.
TEST_F(UiTest, LayoutAndHitTestsAtTwoScreenSizes) {
    Load("ui/layout.json");
    struct Case {
        const char* path;
        Rect at1280;  // screen pixels at 1280x720 (canvas scale 1)
        Rect at2400;  // at 2400x1080 (scale 1.5: the canvas is 1600x720 units)
    };
    // TopRight keeps its right margin: 1280 - 1160 - 100 = 20, and 2400 - 2220 - 150 = 30, which
    // is 20 units at 1.5. TopBar stretches: 1600 units less 20 on both sides is 1560, times 1.5 is
    // 2340 pixels.
    const Case cases[] = {
        {"Canvas/BottomLeft", {20, 20, 200, 100}, {30, 30, 300, 150}},
        {"Canvas/TopRight", {1160, 650, 100, 50}, {2220, 975, 150, 75}},
        {"Canvas/TopRight/Doubled", {1160, 655, 100, 40}, {2220, 982.5f, 150, 60}},
        {"Canvas/TopBar", {20, 650, 1240, 60}, {30, 975, 2340, 90}},
        {"Canvas/Turned", {630, 310, 20, 100}, {1185, 465, 30, 150}},
    };
    for (auto [w, h] : {std::pair{1280, 720}, std::pair{2400, 1080}}) {
        // No step follows, so the rectangles read below must already answer for the new size.
        Screen::SetSize(w, h);
        for (auto& c : cases) {
            auto* rt = Get<RectTransform>(c.path);
            ASSERT_NE(rt, nullptr) << c.path;
            ExpectRect(rt->screenRect(), w == 1280 ? c.at1280 : c.at2400,
                       std::string(c.path) + " at " + std::to_string(w));
        }
    }
    // Hit tests follow the turned rectangle, not its unturned shape.
    auto* turned = Get<RectTransform>("Canvas/Turned");
    // Back to scale 1 for the points below. Turned now covers x 630..650 and y 310..410, which
    // takes in (640, 400) and leaves out (680, 360); an unturned 100x20 bar about the same centre
    // would answer the other way round.
    Screen::SetSize(1280, 720);
    EXPECT_TRUE(turned->ContainsScreenPoint({640, 400}));
    EXPECT_FALSE(turned->ContainsScreenPoint({680, 360}));
    EXPECT_TRUE(Get<RectTransform>("Canvas/BottomLeft")->ContainsScreenPoint({20, 20}))
        << "edges belong inside";
    EXPECT_FALSE(Get<RectTransform>("Canvas/BottomLeft")->ContainsScreenPoint({19, 20}));

    // Moving a parent through its Transform moves the cached child.
    auto* doubled = Get<RectTransform>("Canvas/TopRight/Doubled");
    Rect before = doubled->screenRect();
    // The child has just been read, so its cached rectangle is up to date for the old place.
    // Moving the parent must make it stale at once, with no step in between.
    GameObject::Find("Canvas/TopRight")->transform()->set_localPosition({-120, -20, 0});
    EXPECT_FLOAT_EQ(doubled->screenRect().x, before.x - 100);
    // A change of size must reach the child too. Widening the parent from 100 to 200 shifts the
    // child by 50 more, half of the added width, hence 150 in total.
    Get<RectTransform>("Canvas/TopRight")->set_sizeDelta({200, 50});
    EXPECT_FLOAT_EQ(doubled->screenRect().x, before.x - 150);
}

// A tap goes to the topmost raycast target under it and no further, so overlapping widgets show by
// the recorded name which one won.
TEST_F(UiTest, RoutingGoesToTheTopmostTarget) {
    Load("ui/routing.json");
    // Screen centre is (640, 360); Front covers x 640..840 over Back's 440..840.
    struct Case {
        const char* what;
        Vector2 at;
        std::vector<std::string> calls;
    };
    // The point of the disabled button, x 490, lies within Back's 440..840 as well. Its empty list
    // therefore shows that the tap was swallowed and not passed down to Back.
    const Case cases[] = {
        {"Front is drawn later, so it takes the tap", {700, 360}, {"front"}},
        {"the label over Front is no raycast target", {740, 360}, {"front"}},
        {"only Back is here", {600, 250}, {"back"}},
        {"a raycast target switched off lets the tap through", {640, 510}, {"back"}},
        {"a button that is not interactable swallows the tap", {490, 360}, {}},
        {"nothing at all", {10, 700}, {}},
    };
    for (auto& c : cases) {
        Tap(c.at);
        EXPECT_EQ(Calls(), c.calls) << c.what;
    }
    // The same point as the label's row, asked of the event system directly: the hit found there
    // must lead to Front's button.
    EXPECT_EQ(EventSystem::HandlerFor(EventSystem::RaycastTopmost({740, 360})), Get<Button>("Canvas/Front"));

    // Dragging off before the release is a release but no click.
    Input::InjectTouch(2, {700, 360}, true);
    engine.Step();
    // Injecting the same finger id with down still true moves that finger; it is not a second
    // press.
    Input::InjectTouch(2, {100, 100}, true);
    engine.Step();
    Input::InjectTouch(2, {}, false);
    engine.Step();
    EXPECT_EQ(Calls(), std::vector<std::string>{});

    // A deactivated widget takes nothing; what lies under it does.
    GameObject::Find("Canvas/Front")->SetActive(false);
    // The same point gave "front" in the table above, so the change comes from the deactivation
    // alone.
    Tap({700, 360});
    EXPECT_EQ(Calls(), std::vector<std::string>{"back"});
}

TEST_F(UiTest, HoldButtonPressAndReleaseReachTheBoundMethod) {
    Load("ui/routing.json");
    auto* hold = Get<Button>("Canvas/Hold");
    Vector2 c = Get<RectTransform>("Canvas/Hold")->screenCenter();
    EXPECT_EQ(c, Vector2(140, 110));

    // Finds the object by its bare name; further down the full path is used for the same button,
    // and both must work.
    ASSERT_TRUE(Input::InjectPointerOnObject("Hold", true));
    engine.Step();
    EXPECT_EQ(Calls(), std::vector<std::string>{"hold on"});
    EXPECT_TRUE(hold->pressed());
    EXPECT_EQ(Input::touchCount(), 1) << "a scripted press is a real touch, so touch-area tests see it";
    engine.StepFrames(3);
    EXPECT_EQ(Calls(), std::vector<std::string>{}) << "holding calls nothing more";
    ASSERT_TRUE(Input::InjectPointerOnObject("Hold", false));
    engine.Step();
    // Both calls arrive in the frame of the release, and the order is part of the check: the
    // release first, then the call bound with the argument 5.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"hold off", "count 5"}));
    EXPECT_FALSE(hold->pressed());

    // Not interactable: neither press nor release is delivered.
    hold->interactable = false;
    // The injection itself may go through; what counts is that the receiver's list stays empty
    // after both halves of the tap.
    Input::InjectPointerOnObject("Canvas/Hold", true);
    engine.Step();
    Input::InjectPointerOnObject("Canvas/Hold", false);
    engine.Step();
    EXPECT_EQ(Calls(), std::vector<std::string>{});

    // Code listeners run after the bound calls.
    hold->interactable = true;
    int clicks = 0;
    // The lambda holds a reference to the local counter, so taps must come while the counter is in
    // scope.
    hold->onClick.AddListener([&] { ++clicks; });
    Tap(c);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(Input::InjectPointerOnObject("NoSuchObject", true));
    EXPECT_FALSE(Input::InjectPointerOnObject("Receiver", true)) << "an object without a rectangle";
}

TEST_F(UiTest, BadBindingsAreRefusedWhenTheFileLoads) {
    test::TempDir dir;
    struct Case {
        const char* binding;
        const char* error;
    };
    // The second column is a fragment of the message, looked up with find(), so the wording around
    // it can change without breaking the test.
    const Case cases[] = {
        {R"({"target": "Receiver", "method": "Hold", "arg": "yes"})",
         "UiTestReceiver.Hold takes true or false"},
        {R"({"target": "Receiver", "method": "Count", "arg": 1.5})", "takes a whole number"},
        {R"({"target": "Receiver", "method": "Nope"})", "no component with a method \"Nope\""},
        {R"({"target": "Nobody", "method": "Say", "arg": "x"})", "no object at \"Nobody\""},
        {R"({"target": "Receiver", "component": "Image", "method": "Say", "arg": "x"})", "has no Image"},
        {R"({"method": "Say"})", "needs \"target\""},
    };
    // Numbers the files bad0.json, bad1.json and so on, giving each case a file of its own.
    int n = 0;
    for (auto& c : cases) {
        std::string file = dir.file("bad" + std::to_string(n++) + ".json");
        // The binding under test is spliced in as the value of onClick. The rest of the scene is
        // valid, with a Receiver that has a UiTestReceiver and no Image, so a refusal can come
        // from the binding alone.
        std::string scene = R"({"objects": [{"name": "Receiver", "components": [{"type": "UiTestReceiver"}]},
            {"name": "B", "components": [{"type": "RectTransform"}, {"type": "Button", "onClick": )" +
                            std::string(c.binding) + "}]}]}";
        // file() gives the full path that LoadNow wants, while Write takes a name inside the
        // directory, hence the step back to the bare file name.
        dir.Write(std::filesystem::path(file).filename().string(), scene);
        std::string err;
        EXPECT_FALSE(engine.scenes().LoadNow(file, &err)) << c.binding;
        EXPECT_NE(err.find(c.error), std::string::npos) << err;
        EXPECT_NE(err.find("B: Button.onClick"), std::string::npos) << "names the object and field: " << err;
    }
}

TEST_F(UiTest, FillAmountIsClamped) {
    Load("ui/routing.json");
    auto* gauge = Get<Image>("Canvas/Gauge");
    EXPECT_EQ(gauge->fillAmount(), 1.0f) << "3 in the file is clamped too";
    // NaN is the odd case: it compares false with everything, so a plain pair of comparisons could
    // let it through. Here it has to become 0. Results are compared exactly, since a value in
    // range must come back unchanged.
    const std::pair<float, float> cases[] = {{0.25f, 0.25f}, {-0.5f, 0}, {1.5f, 1}, {NAN, 0}, {0, 0}, {1, 1}};
    for (auto [in, out] : cases) {
        gauge->set_fillAmount(in);
        EXPECT_EQ(gauge->fillAmount(), out) << in;
    }
    // A gauge drained by a script stays at 0.
    gauge->set_fillAmount(0.1f);
    // Runs 0.1, 0.06, 0.02, and then 0.02 - 0.04 is held at 0. The last two rounds start from 0
    // and must stay there instead of building up a debt.
    for (int i = 0; i < 5; ++i) gauge->set_fillAmount(gauge->fillAmount() - 0.04f);
    EXPECT_EQ(gauge->fillAmount(), 0.0f);
}

TEST_F(UiTest, SliderValueAndDrag) {
    test::TempDir dir;
    dir.Write("slider.json", R"({"objects": [
        {"name": "Receiver", "components": [{"type": "UiTestReceiver"}]},
        {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
          {"name": "Slider", "components": [{"type": "RectTransform", "sizeDelta": [400, 40]}, {"type": "Image"},
             {"type": "Slider", "value": 0.5, "fillRect": "Canvas/Slider/Fill",
              "onValueChanged": {"target": "Receiver", "method": "Volume"}}],
           "children": [{"name": "Fill", "components": [{"type": "RectTransform"}, {"type": "Image"}]}]}]}]})");
    std::string err;
    ASSERT_TRUE(engine.scenes().LoadNow(dir.file("slider.json"), &err)) << err;
    auto* s = Get<Slider>("Canvas/Slider");
    EXPECT_EQ(s->value(), 0.5f);
    // The fill is sized through its right anchor, which equals the value. It must be right
    // straight after loading, before the value has ever been set by code.
    EXPECT_EQ(Get<RectTransform>("Canvas/Slider/Fill")->anchorMax(), Vector2(0.5f, 1));
    // Held to 1, and the event carries the held value, "volume 100", not the 7 that was asked for.
    s->set_value(7);
    EXPECT_EQ(s->value(), 1.0f);
    EXPECT_EQ(Calls(), std::vector<std::string>{"volume 100"});
    s->set_value(1);
    EXPECT_EQ(Calls(), std::vector<std::string>{}) << "no change, no event";
    // The slider spans x 440..840: a press at 540 is a quarter, a drag to 740 three quarters.
    Input::InjectTouch(1, {540, 360}, true);
    // The press alone sets the value, without any drag: (540 - 440) / 400 = 0.25.
    engine.Step();
    EXPECT_FLOAT_EQ(s->value(), 0.25f);
    Input::InjectTouch(1, {740, 360}, true);
    engine.Step();
    EXPECT_FLOAT_EQ(s->value(), 0.75f);
    // The list is read after this release, so it also shows that letting go sends no third event.
    Input::InjectTouch(1, {}, false);
    engine.Step();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"volume 25", "volume 75"}));
    EXPECT_EQ(Get<RectTransform>("Canvas/Slider/Fill")->anchorMax(), Vector2(0.75f, 1));
}

TEST_F(UiTest, StateDumpShowsTextInteractableAndFill) {
    Load("ui/routing.json");
    // No step comes between this and Build(), so the dump has to read the component as it stands.
    Get<Text>("Canvas/Front/Label")->text = "SCORE : 250";
    Value d = StateDump::Build();
    // Objects are keyed by their full path. find() gives null for a missing key, which the last
    // check relies on.
    const Value& o = *d.find("objects");
    EXPECT_EQ(*o.find("Canvas/Front/Label")->find("text"), Value("SCORE : 250"));
    EXPECT_EQ(*o.find("Canvas/Disabled")->find("interactable"), Value(false));
    EXPECT_EQ(*o.find("Canvas/Front")->find("interactable"), Value(true));
    // The file asks for 3, so this shows the clamped amount, not the one written in the scene.
    EXPECT_EQ(*o.find("Canvas/Gauge")->find("fill"), Value(1.0));
    EXPECT_EQ(o.find("Canvas/Back")->find("fill"), nullptr) << "a plain image has no fill to show";
}

}  // namespace
}  // namespace sl
