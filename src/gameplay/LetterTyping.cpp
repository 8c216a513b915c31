/*
 * Runs a label through its authored filler texts in a coroutine, then sets the real value and
 * hands over to the next label. OnEnable is the trigger, so switching on the next component is all
 * it takes to carry the chain on. The ads step runs as a coroutine of its own, so the button
 * animation does not wait for it.
 */
#include "gameplay/LetterTyping.h"

#include "audio/PlaySound.h"
#include "gameplay/GamePlayDesign.h"
#include "gameplay/ReadFileData.h"
#include "platform/anim/Animation.h"
#include "platform/core/LogFormat.h"
#include "platform/script/Registry.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Text.h"
#include "state/GameConstants.h"

namespace sl {

int LetterTyping::Target() const {
    int v = 0;
    return ReadFileData::ParseWholeNumber(orginalValue, v) ? v : 0;
}

void LetterTyping::OnEnable() {
    int v = 0;
    if (!ReadFileData::ParseWholeNumber(orginalValue, v))
        Log::Warningf("LetterTyping on \"{}\": \"{}\" is not a whole number; the label passes the chain on",
                      gameObject()->path(), orginalValue);
    // A value of 0 skips the fillers and the ads step, but the chain must still go on or the later
    // labels would never start.
    if (v != 0)
        StartCoroutine(CountUp());
    else
        SwitchOnNext();  // nothing to count: the label stays as it is
}

void LetterTyping::startPrinting() {
    // Unlike OnEnable this does not test the value, so "0" runs through the fillers as well.
    StartCoroutine(CountUp());
}

void LetterTyping::SwitchOnNext() {
    LetterTyping* next = _nextToShow.get();
    if (!next) return;
    // The component goes on before its object: an inactive object then starts the count-up once,
    // when it is activated.
    next->set_enabled(true);
    if (!next->gameObject()->activeSelf()) next->gameObject()->SetActive(true);
}

Routine LetterTyping::CountUp() {
    co_await Wait(initalDelay);
    // Fillers are shown in list order and are not worked out from the value. Ten of them take 0.5
    // s, and one more step passes before the real text.
    for (const std::string& filler : randomValues) {
        MyText->text = filler;
        if (play_ticksound && PlaySound::instance && PlaySound::voicOvers)
            PlaySound::PlayTickEffect(PlaySound::voicOvers, PlaySound::instance->typeEffect, kTickVolume);
        co_await Wait(kStep);
    }
    co_await Wait(kStep);
    MyText->text = orginalValue;
    SwitchOnNext();
    if (showAdsOnComplete) {
        // Once: a rerun of the count-up (the doubled total) asks for no second interstitial.
        showAdsOnComplete = false;
        StartCoroutine(AdsAfterCountUp());
        if (lvlCompleteButtonAnimation) lvlCompleteButtonAnimation->Play("LevelCompleteButtonAnimation");
    }
}

Routine LetterTyping::AdsAfterCountUp() {
    // Real time, so a time scale of 0 does not hold the request back.
    co_await WaitRealtime(kAdsDelay);
    GamePlayDesign* gp = GamePlayDesign::Instance();
    if (!gp) FailNullRef("GamePlayDesign.instance");
    // Levels 3, 6, 9 and so on ask for nothing here, nor does any level while the stored
    // showRateUs is 0.
    if (gp->selectedLevel % 3 != 0 && PlayerPrefs::GetInt(GameConstants::showRateUs, 0) != 0)
        gp->LevelCompleteAds();
}

void LetterTyping::Describe(TypeBuilder<LetterTyping>& t) {
    t.field("MyText", &LetterTyping::MyText)
        .field("randomValues", &LetterTyping::randomValues)
        .field("orginalValue", &LetterTyping::orginalValue)
        .field("initalDelay", &LetterTyping::initalDelay)
        .field("_nextToShow", &LetterTyping::_nextToShow)
        .field("play_ticksound", &LetterTyping::play_ticksound)
        .field("showAdsOnComplete", &LetterTyping::showAdsOnComplete)
        .field("lvlCompleteButtonAnimation", &LetterTyping::lvlCompleteButtonAnimation);
    t.method("startPrinting", &LetterTyping::startPrinting);
}

}  // namespace sl
