/*
 * Turns the touches of Input into presses, drags, releases and clicks on Selectable controls.
 * Process() finds the topmost Graphic under a new touch, takes the nearest enabled Selectable at
 * or above it, and remembers that control per finger until the touch ends. Later events go to the
 * remembered control, not to whatever lies under the finger by then. PointerOnObject() presses
 * objects by name through injected touches, whose fingers are kept in the same shared state.
 */
#include "platform/ui/EventSystem.h"

#include <map>

#include "platform/core/GameObject.h"
#include "platform/core/LogFormat.h"
#include "platform/input/Input.h"
#include "platform/render/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"

namespace sl {

namespace {

// Scripted fingers are numbered from here up, which leaves the lower ids to other touches.
constexpr int kFirstScriptedFinger = 100;

struct Pointer {
    Ref<Selectable> pressed;
    bool overUi = false;
};

struct State {
    std::map<int, Pointer> pointers;
    std::map<std::string, std::pair<int, Vector2>> scripted;  // object name -> finger, where
};

State& S() {
    static State s;
    return s;
}

// Searches in reverse drawing order: last child first, and children before the object's own
// graphics. An inactive object hides its whole subtree from the search.
Graphic* HitIn(const GameObject* go, Vector2 p) {
    if (!go->activeSelf()) return nullptr;
    const auto& kids = go->transform()->children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it)
        if (Graphic* g = HitIn((*it)->gameObject(), p)) return g;
    const auto& comps = go->components();
    for (auto it = comps.rbegin(); it != comps.rend(); ++it)
        if (auto* g = dynamic_cast<Graphic*>(it->get()); g && g->IsAlive() && g->Raycast(p)) return g;
    return nullptr;
}

}  // namespace

Graphic* EventSystem::RaycastTopmost(Vector2 screen) {
    auto canvases = Canvas::RootCanvases();
    // Walks the canvases backwards because the last drawn is on top. HitIn() checks only
    // activeSelf from the canvas down, so inactive ancestors have to be ruled out here.
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it)
        if ((*it)->gameObject()->activeInHierarchy())
            if (Graphic* g = HitIn((*it)->gameObject(), screen)) return g;
    return nullptr;
}

// A press on a label inside a button resolves to the button. A disabled Selectable is passed over
// and the search goes on upward.
Selectable* EventSystem::HandlerFor(const Graphic* g) {
    if (!g) return nullptr;
    for (const Transform* t = g->transform(); t; t = t->parent())
        for (auto& c : t->gameObject()->components())
            if (auto* s = dynamic_cast<Selectable*>(c.get()); s && s->isActiveAndEnabled()) return s;
    return nullptr;
}

// A negative id asks about any finger. The answer reflects where the touch began, as overUi is not
// updated by moves.
bool EventSystem::IsPointerOverUi(int fingerId) {
    for (auto& [id, p] : S().pointers)
        if ((fingerId < 0 || id == fingerId) && p.overUi) return true;
    return false;
}

void EventSystem::Process() {
    State& s = S();
    for (const Touch& t : Input::uiTouches()) {
        PointerEvent e{t.fingerId, t.position, t.deltaPosition};
        switch (t.phase) {
            case TouchPhase::Began: {
                Graphic* g = RaycastTopmost(t.position);
                Pointer& p = s.pointers[t.fingerId];
                // A graphic without a handler still counts as UI, so overUi can be true while
                // `pressed` is empty.
                p.overUi = g != nullptr;
                p.pressed = HandlerFor(g);
                if (Selectable* sel = p.pressed.get()) sel->OnPointerDown(e);
                break;
            }
            case TouchPhase::Moved:
                if (auto it = s.pointers.find(t.fingerId); it != s.pointers.end())
                    if (Selectable* sel = it->second.pressed.get(); sel && sel->isActiveAndEnabled())
                        sel->OnDrag(e);
                break;
            case TouchPhase::Stationary:
                break;
            case TouchPhase::Ended:
            case TouchPhase::Canceled: {
                auto it = s.pointers.find(t.fingerId);
                if (it == s.pointers.end()) break;
                Selectable* sel = it->second.pressed.get();
                // The control is read out before the entry goes, and the entry goes before the
                // callbacks, so they already see this finger as released.
                s.pointers.erase(it);
                if (!sel || !sel->isActiveAndEnabled() || sel->pressedBy() != t.fingerId) break;
                sel->OnPointerUp(e);
                // A click needs the release to land on the control that was pressed; sliding off
                // it or a cancelled touch gives OnPointerUp alone. The enabled state is tested
                // again because OnPointerUp may have changed it.
                if (t.phase == TouchPhase::Ended && sel->isActiveAndEnabled() &&
                    HandlerFor(RaycastTopmost(t.position)) == sel)
                    sel->OnPointerClick(e);
                break;
            }
        }
    }
    // Fingers the input forgot (a reset) end their presses silently.
    std::erase_if(s.pointers, [](const auto& kv) {
        for (const Touch& t : Input::uiTouches())
            if (t.fingerId == kv.first) return false;
        return true;
    });
}

void EventSystem::Reset() {
    S() = State{};
}

bool EventSystem::PointerOnObject(const std::string& name, bool down) {
    State& s = S();
    auto held = s.scripted.find(name);
    if (!down) {
        if (held == s.scripted.end()) return GameObject::Find(name) != nullptr;
        // Releases at the stored position, so the object may have moved or gone since the press.
        Input::InjectTouch(held->second.first, held->second.second, false);
        s.scripted.erase(held);
        return true;
    }
    GameObject* go = GameObject::Find(name);
    RectTransform* rt = go ? go->GetComponent<RectTransform>() : nullptr;
    if (!rt) return false;
    if (held != s.scripted.end()) return true;  // already down
    Vector2 c = rt->screenCenter();
    if (c.x < 0 || c.y < 0 || c.x > float(Screen::width()) || c.y > float(Screen::height())) {
        Log::Warningf("\"{}\" is off the screen (centre {:.0f}, {:.0f}); nothing pressed", name, c.x, c.y);
        return false;
    }
    // Takes the lowest free id: with 100 and 102 held, the first pass finds 100 taken and the
    // second stops at 101.
    int id = kFirstScriptedFinger;
    for (bool taken = true; taken; ++id) {
        taken = false;
        for (auto& [n, f] : s.scripted)
            if (f.first == id) taken = true;
        if (!taken) break;
    }
    s.scripted[name] = {id, c};
    Input::InjectTouch(id, c, true);
    // This only reports: the touch is already injected and goes to whatever is on top. A hit on a
    // descendant counts as the object itself.
    if (Graphic* top = RaycastTopmost(c);
        top && top->gameObject() != go && !top->transform()->IsChildOf(go->transform()))
        Log::Infof("the press on \"{}\" lands on \"{}\", which covers it", name, top->gameObject()->path());
    return true;
}

}  // namespace sl
