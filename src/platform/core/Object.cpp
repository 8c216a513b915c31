/*
 * Gives each object an id and a life block shared with its references, and forwards destruction
 * requests to the current engine.
 */
#include "platform/core/Object.h"

#include <atomic>

#include "platform/core/Engine.h"

namespace sl {

namespace {
uint64_t g_nextId = 1;
}

Object::Object() : life_(std::make_shared<ObjectLife>()), id_(g_nextId++) {
    life_->ptr = this;
}

Object::~Object() {
    // References may outlive the object, so the block is marked dead here and they read as null.
    life_->ptr = nullptr;
    life_->destroyed = true;
}

void Object::Destroy(Object* obj, float delay) {
    if (!obj || !obj->IsAlive()) return;
    // Without a current engine the request is dropped.
    if (Engine* e = Engine::Current()) e->RequestDestroy(obj, delay);
}

void Object::DestroyImmediate(Object* obj) {
    if (!obj || !obj->IsAlive()) return;
    if (Engine* e = Engine::Current()) e->DestroyNow(obj);
}

void FailNullRef(const char* type) {
    throw NullReferenceError(std::string("a reference to a missing or destroyed object was followed (") +
                             type + ")");
}

}  // namespace sl
