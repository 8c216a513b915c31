#pragma once
// The garage's bike display: a turntable that spins by itself and follows a drag, and a
// switcher that steps through the bikes with the arrow keys.
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"

namespace sl {

template <typename C>
class TypeBuilder;

class ObjectRotate : public Behaviour {
  public:
    float speed = 0;  // automatic spin, degrees per second
    float xMinLimit = -360;
    float xMaxLimit = 360;
    float x = 0;  // the drag angle, degrees

    void Update() override;
    void rotateRight();
    void rotateLeft();
    static void Describe(TypeBuilder<ObjectRotate>& t);
};

class GUIManager : public Behaviour {
  public:
    std::vector<Ref<GameObject>> bikes;

    void Start() override;
    void Update() override;
    void SetBike(int n);
    int curBikeNo() const { return curBikeNo_; }
    static void Describe(TypeBuilder<GUIManager>& t);

  private:
    int curBikeNo_ = 0;
};

}  // namespace sl
