// Contact and trigger events: once per contact, on both sides and to the body's object,
// triggers apart from solids, which kinds of objects meet, and what leaving the world
// while inside a trigger (deactivated, disabled, destroyed) delivers: trigger-exit, at once.
#include <algorithm>
#include <cmath>
#include <functional>

#include "PhysicsTestSupport.h"
#include "TestSupport.h"
#include "platform/core/SceneManager.h"

namespace sl {
namespace {

using test::EventRecorder;
using test::PhysicsWorldTest;
using Events = std::vector<std::string>;

// Runs small physics scenes and compares the event lines that scripts write with an expected list.
// The recorders made by Record append to one shared log, and Take hands that log over sorted and
// leaves it empty, so a check sees just what happened since the previous Take. Expected lists of
// several lines go through Sorted, because the order of delivery is not part of what is checked.
// One frame is one physics step of 0.01 s, so frame counts are hundredths of a second.
struct PhysicsEvents : PhysicsWorldTest {
    Events log;
    EventRecorder* Record(GameObject* go) {
        auto* r = go->AddComponent<EventRecorder>();
        r->out = &log;
        return r;
    }
    Events Take() {
        Events e = std::exchange(log, {});
        std::sort(e.begin(), e.end());
        return e;
    }
    static Events Sorted(Events e) {
        std::sort(e.begin(), e.end());
        return e;
    }
};

// One world is carried through all the steps, so their order matters: each starts from where the
// one before left the ball and the zone. The zone is a static trigger covering x 4 to 6 and y 0 to
// 2, well clear of the ball's landing place at x = 0.
TEST_F(PhysicsEvents, EnterOnceExitOnceAndLeavingTheWorldInsideATrigger) {
    Record(Ground());
    GameObject* zone = Box("Zone", {5, 1, 0}, {2, 2, 2}, 0);
    zone->GetComponent<BoxCollider>()->set_isTrigger(true);
    Record(zone);
    GameObject* ball = Ball("Ball", {0, 1, 0});
    auto* rb = ball->GetComponent<Rigidbody>();
    Record(ball);
    GameObject* ball2 = nullptr;
    struct Step {
        const char* what;
        std::function<void()> act;
        // Zero means no step runs before the check, so the events must have been delivered inside
        // act itself. Destroy gets 1 because the object goes only at the end of the frame.
        int frames;
        Events expected;
    };
    const Step steps[] = {
        {"the ball lands", [] {}, 60, {"Ball enter Ground", "Ground enter Ball"}},
        {"resting says nothing more", [] {}, 60, {}},
        {"moved into the trigger",
         [&] {
             // At y = 0.5 a ball of radius 0.5 still just touches the ground, so trigger lines are
             // expected but no second landing.
             rb->set_position({5, 0.5f, 0});
         },
         1,
         {"Ball trigger-enter Zone", "Zone trigger-enter Ball"}},
        {"staying inside says nothing", [] {}, 30, {}},
        {"moved out",
         [&] {
             rb->set_position({10, 0.5f, 0});
         },
         1,
         {"Ball trigger-exit Zone", "Zone trigger-exit Ball"}},
        {"back in",
         [&] {
             rb->set_position({5, 0.5f, 0});
         },
         1,
         {"Ball trigger-enter Zone", "Zone trigger-enter Ball"}},
        {"deactivated inside: exit at once, to the side still there",
         [&] { ball->SetActive(false); },
         0,
         {"Zone trigger-exit Ball"}},
        {"inactive, nothing", [] {}, 10, {}},
        {"reactivated inside: enters again, lands again",
         [&] { ball->SetActive(true); },
         1,
         {"Ball enter Ground", "Ball trigger-enter Zone", "Ground enter Ball", "Zone trigger-enter Ball"}},
        {"destroyed inside: exit when it goes, at the end of the frame",
         [&] { Object::Destroy(ball); },
         1,
         {"Zone trigger-exit Ball"}},
        {"a second ball inside",
         [&] {
             ball2 = Ball("Ball2", {5, 0.5f, 0});
             Record(ball2);
         },
         1,
         {"Ball2 enter Ground", "Ball2 trigger-enter Zone", "Ground enter Ball2",
          "Zone trigger-enter Ball2"}},
        {"the trigger's collider disabled: both sides hear the exit",
         [&] { zone->GetComponent<BoxCollider>()->set_enabled(false); },
         0,
         {"Ball2 trigger-exit Zone", "Zone trigger-exit Ball2"}},
        {"enabled again",
         [&] { zone->GetComponent<BoxCollider>()->set_enabled(true); },
         1,
         {"Ball2 trigger-enter Zone", "Zone trigger-enter Ball2"}},
        {"the trigger's object deactivated", [&] { zone->SetActive(false); }, 0, {"Ball2 trigger-exit Zone"}},
    };
    for (const Step& s : steps) {
        s.act();
        engine.StepFrames(s.frames);
        EXPECT_EQ(Take(), Sorted(s.expected)) << s.what;
    }
}

TEST_F(PhysicsEvents, ALoadedSceneReplacingTheOldSendsNoExits) {
    GameObject* zone = Box("Zone", {5, 1, 0}, {2, 2, 2}, 0);
    zone->GetComponent<BoxCollider>()->set_isTrigger(true);
    Record(zone);
    GameObject* ball = Ball("Ball", {5, 1, 0});
    ball->GetComponent<Rigidbody>()->set_useGravity(false);
    engine.Step();
    EXPECT_EQ(Take(), Events{"Zone trigger-enter Ball"});
    // The previous Take emptied the log, so a line found after this load would have been sent
    // while the old objects were being replaced.
    ASSERT_TRUE(engine.scenes().LoadNow(test::FixturePath("physics/bike.json")));
    EXPECT_EQ(Take(), Events{});
}

// The cart has a body but no collider; the box sits on its child. Both cart and skid hear about
// the ground, while the ground hears once and is told of the skid, the object that owns the
// collider.
TEST_F(PhysicsEvents, AChildColliderReportsToItsBodyAndTheCollisionSaysWhatHit) {
    GameObject* ground = Ground();
    Record(ground);
    GameObject* cart = GameObject::Create("Cart");
    cart->transform()->set_position({0, 2, 0});
    auto* rb = cart->AddComponent<Rigidbody>();
    auto* cartRec = Record(cart);
    GameObject* skid = GameObject::Create("Skid", cart->transform());
    skid->transform()->set_localPosition({0, -0.5f, 0});
    auto* skidBox = skid->AddComponent<BoxCollider>();
    skidBox->set_size({1, 0.2f, 1});
    Record(skid);
    engine.StepFrames(100);
    EXPECT_EQ(Take(), Sorted({"Cart enter Ground", "Skid enter Ground", "Ground enter Skid"}));

    ASSERT_EQ(cartRec->collisions.size(), 1u);
    const Collision& seen = cartRec->collisions[0];  // what the cart was told about the ground
    EXPECT_EQ(seen.gameObject, ground);
    EXPECT_EQ(seen.rigidbody, nullptr);
    EXPECT_EQ(seen.transform, ground->transform());
    ASSERT_GT(seen.contactCount(), 0);
    EXPECT_NEAR(seen.GetContact(0).normal.y, 1, 1e-3f) << "the normal points from the ground to the cart";
    EXPECT_EQ(seen.GetContact(0).thisCollider, skidBox);
    EXPECT_NEAR(seen.GetContact(0).point.y, 0, 0.05f);
    // It fell 1.4 m: the ground met it at about sqrt(2 g h).
    EXPECT_NEAR(seen.relativeVelocity.y, std::sqrt(2 * 9.81f * 1.4f), 0.15f)
        << "the ground rushing up at the cart";

    auto* groundRec = ground->GetComponent<EventRecorder>();
    ASSERT_EQ(groundRec->collisions.size(), 1u);
    const Collision& other = groundRec->collisions[0];
    EXPECT_EQ(other.collider, skidBox);
    EXPECT_EQ(other.rigidbody, rb);
    // gameObject is the collider's object while transform is the body's, so for a child collider
    // the two belong to different objects.
    EXPECT_EQ(other.gameObject, skid);
    EXPECT_EQ(other.transform, cart->transform()) << "the body's transform";
    EXPECT_NEAR(other.GetContact(0).normal.y, -1, 1e-3f);
    // Each side gets the other's velocity relative to itself: about +5.24 for the cart and -5.24
    // for the ground.
    EXPECT_NEAR(other.relativeVelocity.y, -seen.relativeVelocity.y, 1e-4f);
}

// Two unit boxes, half overlapping, are stepped once for each pair of kinds. In the table a solid
// contact needs a non-kinematic body on one side, while a trigger contact needs a Rigidbody,
// kinematic or not, on at least one side.
TEST_F(PhysicsEvents, WhichKindsOfObjectsMeet) {
    enum Kind { Static, StaticTrigger, Kinematic, Dynamic, BodyTrigger };
    struct Case {
        const char* what;
        Kind a, b;
        bool meet;
        bool trigger;
    };
    const Case cases[] = {
        {"static and static trigger", Static, StaticTrigger, false, false},
        {"kinematic and static", Kinematic, Static, false, false},
        {"kinematic and kinematic", Kinematic, Kinematic, false, false},
        {"kinematic in a static trigger", Kinematic, StaticTrigger, true, true},
        {"a body's trigger on static ground", BodyTrigger, Static, true, true},
        {"a body's trigger in a static trigger", BodyTrigger, StaticTrigger, true, true},
        {"dynamic and static", Dynamic, Static, true, false},
        {"dynamic and kinematic", Dynamic, Kinematic, true, false},
    };
    float x = 0;
    for (const Case& c : cases) {
        auto make = [&](Kind k, const std::string& name, float dx) {
            // Mass 0 makes Box add no Rigidbody, which is what makes the two static kinds static;
            // the lookup below then finds none and the body settings are skipped.
            GameObject* go = Box(name, {x + dx, 5, 0}, {1, 1, 1}, k == Static || k == StaticTrigger ? 0 : 1);
            if (auto* rb = go->GetComponent<Rigidbody>()) {
                rb->set_useGravity(false);
                rb->set_isKinematic(k == Kinematic);
            }
            go->GetComponent<BoxCollider>()->set_isTrigger(k == StaticTrigger || k == BodyTrigger);
            Record(go);
            return go;
        };
        make(c.a, "A", 0);
        make(c.b, "B", 0.5f);  // overlapping
        engine.Step();
        Events expected;
        if (c.meet) {
            const char* what = c.trigger ? "trigger-enter" : "enter";
            expected = Sorted({std::string("A ") + what + " B", std::string("B ") + what + " A"});
        }
        EXPECT_EQ(Take(), expected) << c.what;
        x += 10;
        // Both objects are looked up before either is renamed. The new name keeps Find in the next
        // case from returning these old boxes.
        for (GameObject* go : {GameObject::Find("A"), GameObject::Find("B")}) {
            go->SetActive(false);  // out of the next case's way
            go->set_name("done");
        }
        // Deactivating one half of a trigger pair sends an exit to the other, so those lines are
        // dropped before the next case is checked.
        Take();
    }
}

}  // namespace
}  // namespace sl
