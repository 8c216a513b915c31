/*
 * Runs a script's coroutines and delayed calls against an engine clock that the tests step by
 * hand, and checks when they go on and what ends them. The routines write to a log or count their
 * turns, so the order and number of entries show what ran. A routine's first part runs inside
 * StartCoroutine; its later parts need the engine to step.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/script/Registry.h"

namespace sl {
namespace {

class Timed : public Behaviour {
  public:
    std::vector<std::string> log;
    int ticks = 0;
    Routine Scaled(float s) {
        log.push_back("scaled start");
        co_await Wait(s);
        log.push_back("scaled done");
    }
    Routine Real(float s) {
        co_await WaitRealtime(s);
        log.push_back("real done");
    }
    // Has no end of its own, so ticks grows by one a frame until a stop, a deactivation or a
    // destroy ends the routine.
    Routine Frames() {
        for (;;) {
            ++ticks;
            co_await NextFrame();
        }
    }
    Routine Outer() {
        log.push_back("outer");
        co_await Scaled(0.1f);
        log.push_back("outer after child");
    }
    void Tick() { log.push_back("tick"); }
    // Gives Tick the name by which the Invoke calls below ask for it as a string.
    static void Describe(TypeBuilder<Timed>& t) { t.method("Tick", &Timed::Tick); }
};

struct ScriptCoroutine : test::EngineFixture {
    ScriptCoroutine() { Registry::Register<Timed>("TimedTestScript"); }
};

TEST_F(ScriptCoroutine, TimeScaleZeroHoldsScaledWaitsOnly) {
    auto* t = GameObject::Create("T")->AddComponent<Timed>();
    t->StartCoroutine(t->Scaled(0.5f));
    t->StartCoroutine(t->Real(0.5f));
    // Due at 0.25 s of scaled time, before the 0.5 s wait, so "tick" precedes "scaled done" within
    // the 0.6 s step.
    t->Invoke("Tick", 0.25f);
    EXPECT_EQ(t->log, std::vector<std::string>{"scaled start"}) << "the first step runs at once";
    Time::timeScale = 0;
    engine.StepSeconds(1.0);
    EXPECT_EQ(t->log, (std::vector<std::string>{"scaled start", "real done"}));
    Time::timeScale = 1;
    engine.StepSeconds(0.6);
    EXPECT_EQ(t->log, (std::vector<std::string>{"scaled start", "real done", "tick", "scaled done"}));
}

TEST_F(ScriptCoroutine, DeactivationEndsSequencesDisablingDoesNot) {
    auto* t = GameObject::Create("T")->AddComponent<Timed>();
    t->StartCoroutine(t->Frames());
    engine.StepFrames(3);
    // StartCoroutine already counted one tick before any frame, so the checks compare with this
    // value and not with a number of frames.
    int before = t->ticks;
    t->set_enabled(false);
    engine.StepFrames(3);
    EXPECT_EQ(t->ticks, before + 3) << "a disabled script's sequences go on";
    t->set_enabled(true);
    t->gameObject()->SetActive(false);
    engine.StepFrames(3);
    EXPECT_EQ(t->RunningCoroutines(), 0);
    t->gameObject()->SetActive(true);
    engine.StepFrames(3);
    EXPECT_EQ(t->ticks, before + 3) << "deactivation ended it for good";
}

TEST_F(ScriptCoroutine, StopAllKeepsDelayedCallsAndChildSequencesFinish) {
    auto* t = GameObject::Create("T")->AddComponent<Timed>();
    t->StartCoroutine(t->Frames());
    t->Invoke("Tick", 0.1f);
    t->StopAllCoroutines();
    EXPECT_TRUE(t->IsInvoking("Tick"));
    engine.StepSeconds(0.2);
    EXPECT_EQ(t->log, std::vector<std::string>{"tick"});
    t->log.clear();
    t->StartCoroutine(t->Outer());
    // The child's 0.1 s wait fits into 0.3 s, and its last entry must come before the parent goes
    // on.
    engine.StepSeconds(0.3);
    EXPECT_EQ(t->log,
              (std::vector<std::string>{"outer", "scaled start", "scaled done", "outer after child"}));
}

TEST_F(ScriptCoroutine, DestroyCancelsSequencesAndCalls) {
    auto* t = GameObject::Create("T")->AddComponent<Timed>();
    t->StartCoroutine(t->Frames());
    t->InvokeRepeating("Tick", 0, 0.1f);
    Object::Destroy(t->gameObject());
    engine.StepFrames(30);
    EXPECT_EQ(engine.scheduler().Count(), 0);
}

}  // namespace
}  // namespace sl
