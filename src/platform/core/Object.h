#pragma once
// Base of everything a scene holds, and Ref<T>: a reference that reads as null once its
// object has been destroyed, so scripts can keep references across frames safely.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>

namespace sl {

class Object;

// Shared between an object and every Ref to it; outlives the object.
struct ObjectLife {
    Object* ptr = nullptr;
    bool destroyed = false;  // destruction requested and carried out (reads as null)
};

class Object {
  public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    uint64_t GetInstanceID() const { return id_; }
    bool IsAlive() const { return !life_->destroyed; }
    const std::shared_ptr<ObjectLife>& Life() const { return life_; }

    // End of this frame, or after `delay` seconds of scaled time.
    static void Destroy(Object* obj, float delay = 0.0f);
    static void DestroyImmediate(Object* obj);

  private:
    std::shared_ptr<ObjectLife> life_;
    uint64_t id_;
};

template <typename T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : life_(p ? p->Life() : nullptr), ptr_(p) {}
    template <typename U>
    Ref(const Ref<U>& o) : life_(o.LifeBlock()), ptr_(o.get()) {}

    T* get() const { return (life_ && life_->ptr && !life_->destroyed) ? ptr_ : nullptr; }
    T* operator->() const { return checked(); }
    T& operator*() const { return *checked(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    bool operator==(const T* p) const { return get() == p; }
    const std::shared_ptr<ObjectLife>& LifeBlock() const { return life_; }

  private:
    T* checked() const;
    std::shared_ptr<ObjectLife> life_;
    T* ptr_ = nullptr;
};

// Thrown when a script follows a reference to a missing or destroyed object. The engine
// catches it around every script call, logs it with the script and hook, and goes on.
struct NullReferenceError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
[[noreturn]] void FailNullRef(const char* type);

template <typename T>
T* Ref<T>::checked() const {
    T* p = get();
    if (!p) FailNullRef(typeid(T).name());
    return p;
}

}  // namespace sl
