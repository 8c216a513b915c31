/*
 * Slides the row of cards to the place that belongs to the unlocked level and lights the page dot
 * for it. OnEnable picks the row from the stored level, starts Move as a coroutine and calls
 * PagingPoints; MoveLeft starts the same slide for any panel and target. PaginationHandler works
 * apart from these and copies its renderer's visibility to a dot each frame.
 */
#include "menus/LevelStrip.h"

#include "platform/core/Math.h"
#include "platform/core/Time.h"
#include "platform/script/Registry.h"
#include "platform/store/SettingsStore.h"
#include "state/GameConstants.h"
#include "state/StoredValues.h"

namespace sl {

void LevelSelectionCardPlacement::OnEnable() {
    int u = stored::ReadInt(GameConstants::_unlockedLevel, 0);
    // Five cards to a row position; only the first three rows have page dots.
    const Ref<RectTransform>* rows[] = {&firstPos, &secondPos, &thirdPos, &fourthPos, &fifthPos, &sixthPos};
    // Level 12, for instance, gives row 2: the strip slides to thirdPos and dot 3 lights.
    int row = u <= 5 ? 0 : u <= 10 ? 1 : u <= 15 ? 2 : u <= 20 ? 3 : u <= 25 ? 4 : u <= 29 ? 5 : -1;
    if (row < 0) return;
    StartCoroutine(Move(content, *rows[row]));
    // Rows count from 0, dots from 1.
    if (row < 3) PagingPoints(row + 1);
}

Routine LevelSelectionCardPlacement::Move(Ref<RectTransform> rt, Ref<RectTransform> targetPos) {
    float step = 0;
    do {
        step += Time::deltaTime;
        // The start is read anew each frame, so `f` is a share of the distance still left, which
        // makes the slide quick early on.
        Vector3 from = rt->transform()->localPosition();
        Vector3 to = targetPos->transform()->localPosition();
        // The clamp makes the last pass use exactly 1, so the panel lands on the target without
        // overshooting.
        float f = Mathf::Clamp01(step);
        rt->transform()->set_localPosition(
            Vector3(from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f, 0));
        co_await EndOfFrame();
    } while (step < 1);
}

void LevelSelectionCardPlacement::MoveLeft(Ref<RectTransform> panel, Ref<RectTransform> targetPos) {
    StartCoroutine(Move(panel, targetPos));
}

void LevelSelectionCardPlacement::PagingPoints(int index) {
    // Any other index leaves the dots as they are.
    if (index < 1 || index > 3) return;
    page1point->SetActive(index == 1);
    page2point->SetActive(index == 2);
    page3point->SetActive(index == 3);
}

void LevelSelectionCardPlacement::Describe(TypeBuilder<LevelSelectionCardPlacement>& t) {
    using L = LevelSelectionCardPlacement;
    t.field("content", &L::content)
        .field("firstPos", &L::firstPos)
        .field("secondPos", &L::secondPos)
        .field("thirdPos", &L::thirdPos)
        .field("fourthPos", &L::fourthPos)
        .field("fifthPos", &L::fifthPos)
        .field("sixthPos", &L::sixthPos)
        .field("page1point", &L::page1point)
        .field("page2point", &L::page2point)
        .field("page3point", &L::page3point);
    t.method("PagingPoints", &L::PagingPoints);
}

void PaginationHandler::Start() {
    // Fetched once here, because Update needs it every frame.
    m_Renderer = GetComponent<MeshRenderer>();
}

void PaginationHandler::Update() {
    point->SetActive(m_Renderer->isVisible());
}

void PaginationHandler::Describe(TypeBuilder<PaginationHandler>& t) {
    t.field("point", &PaginationHandler::point);
}

}  // namespace sl
