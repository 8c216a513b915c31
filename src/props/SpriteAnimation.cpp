/*
 * Steps an image through a list of sprites with a coroutine that OnEnable starts, one Pass per
 * wait. The counter picks the sprite and also decides at which passes the sound, the spark and the
 * unlocking happen.
 */
#include "props/SpriteAnimation.h"

#include "audio/GameSoundsHandler.h"
#include "platform/core/GameObject.h"
#include "platform/script/Registry.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"

namespace sl {

void SpriteAnimation::OnEnable() {
    if (sprites.empty()) return;  // no frames, nothing to step through
    StartCoroutine(cakeCuttAnimation());
}

void SpriteAnimation::Pass() {
    int frames = int(sprites.size());
    if (counter == 1)
        if (GameSoundsHandler* sounds = GameSoundsHandler::instance.get()) sounds->AlertFxSound();
    // With 30 sprites this fires at counter 20; with fewer than 10 the difference is negative and
    // the spark is never switched on.
    if (counter == frames - 10 && sparkParticle) sparkParticle->SetActive(true);
    // Reached one pass after the last sprite was set. The increment at the end then moves the
    // counter to frames + 1, so the unlocking cannot run a second time.
    if (counter == frames) {
        Transform* parent = transform()->parent();
        if (!parent) FailNullRef("the button above SpriteAnimation");
        GameObject* button = parent->gameObject();
        if (Image* image = button->GetComponent<Image>()) image->set_enabled(true);
        if (Button* b = button->GetComponent<Button>()) b->interactable = true;
        for (int i : {3, 4})
            if (i < parent->childCount()) parent->children()[size_t(i)]->gameObject()->SetActive(false);
    }
    if (counter < frames) {
        Image* self = GetComponent<Image>();
        if (!self) FailNullRef("Image on the SpriteAnimation object");
        self->sprite = sprites[size_t(counter)];
    }
    // Past the end the loop only idles; stop counting there so the counter stays small.
    if (counter <= frames) ++counter;
}

Routine SpriteAnimation::cakeCuttAnimation() {
    // OnEnable turns an empty list away, so the divisor is not zero; 35 sprites give 0.7 / 35 =
    // 0.02 s each.
    float step = kLength / float(sprites.size());
    while (enabled()) {
        Pass();
        co_await Wait(step);
    }
}

void SpriteAnimation::Describe(TypeBuilder<SpriteAnimation>& t) {
    t.field("sprites", &SpriteAnimation::sprites).field("sparkParticle", &SpriteAnimation::sparkParticle);
}

}  // namespace sl
