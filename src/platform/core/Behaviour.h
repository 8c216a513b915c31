#pragma once
// A script component: per-frame hooks, timed sequences and delayed calls by name.
//   Start       once, before the first FixedUpdate or Update after the first OnEnable
//   FixedUpdate each physics step, before the physics library steps
//   Update      each frame; LateUpdate each frame after the sequences and delayed calls
//   OnCollisionEnter / OnTriggerEnter / OnTriggerExit: after each physics step
// Deactivating the object ends its sequences; disabling the script does not, and
// neither ends its delayed calls. Destroying it ends both.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Coroutine.h"

namespace sl {

class Collider;
struct Collision;

class Behaviour : public Component {
  public:
    ~Behaviour() override;

    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void FixedUpdate() {}
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnTriggerEnter(Collider*) {}
    virtual void OnTriggerExit(Collider*) {}

    // The first step runs at once, up to its first wait.
    Coroutine StartCoroutine(Routine routine);
    void StopCoroutine(const Coroutine& c);
    void StopAllCoroutines();
    int RunningCoroutines() const;

    void Invoke(const std::string& method, float delay);
    void InvokeRepeating(const std::string& method, float delay, float rate);
    void CancelInvoke();
    void CancelInvoke(const std::string& method);
    bool IsInvoking(const std::string& method) const;
    // Calls a registered method that takes no argument, now; false when there is none.
    bool SendMessage(const std::string& method);

    bool started() const { return started_; }

  private:
    friend class GameObject;
    friend class Engine;
    bool started_ = false;
    bool startQueued_ = false;
    bool registered_ = false;
};

}  // namespace sl
