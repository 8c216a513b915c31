#pragma once
// The level selection's row of cards: when shown it slides so that the newest unlocked
// card is in view and lights the matching page dot. A page marker in the world shows its
// dot while a camera sees it.
#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/RectTransform.h"

namespace sl {

template <typename C>
class TypeBuilder;

class LevelSelectionCardPlacement : public Behaviour {
  public:
    Ref<RectTransform> content;  // the row that slides
    Ref<RectTransform> firstPos, secondPos, thirdPos, fourthPos, fifthPos, sixthPos;
    Ref<GameObject> page1point, page2point, page3point;

    void OnEnable() override;
    // Slides `rt` toward `targetPos` over about a second, fast at first.
    Routine Move(Ref<RectTransform> rt, Ref<RectTransform> targetPos);
    void MoveLeft(Ref<RectTransform> panel, Ref<RectTransform> targetPos);
    void PagingPoints(int index);
    static void Describe(TypeBuilder<LevelSelectionCardPlacement>& t);
};

class PaginationHandler : public Behaviour {
  public:
    Ref<GameObject> point;  // shown while this object's renderer is visible

    void Start() override;
    void Update() override;
    static void Describe(TypeBuilder<PaginationHandler>& t);

  private:
    Ref<MeshRenderer> m_Renderer;
};

}  // namespace sl
