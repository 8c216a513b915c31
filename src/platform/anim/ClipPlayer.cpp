/*
 * Turns a set of weighted clip states into one pose per step. Update moves the play heads and
 * fades, Sample gathers weighted curve values per target object, Apply writes the averages, and
 * FireEvents then calls what the heads passed; finished states are switched off last. Play,
 * CrossFade and Stop change only state fields, so the object keeps its pose until the next Update.
 */
#include "platform/anim/ClipPlayer.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/ColorTargets.h"
#include "platform/core/Engine.h"
#include "platform/core/LogFormat.h"
#include "platform/script/Registry.h"

namespace sl {

namespace {

constexpr int kChannels = int(Channel::Count);
constexpr int kMaxEventsPerStep = 1000;  // a tiny looping clip and a huge step

// What all states together want for one object: per channel, the sum of value times weight and the
// sum of weights. Active is kept apart because on/off cannot be averaged; there the heaviest
// state's value counts.
struct Accum {
    GameObject* go = nullptr;
    float sum[kChannels] = {};
    float w[kChannels] = {};
    float activeValue = 0, activeWeight = 0;
};

float Blend(float current, const Accum& a, Channel c) {
    int i = int(c);
    float avg = a.sum[i] / a.w[i];
    return a.w[i] >= 1 ? avg : current + (avg - current) * a.w[i];
}

// Same rule as Blend, but along the shorter arc: current 350, clip value 10 at weight 0.25 gives
// 10 + (-20) * 0.75 = -5, the same as 355, where a plain blend would swing through 265.
float BlendAngle(float current, const Accum& a, Channel c) {
    int i = int(c);
    float avg = a.sum[i] / a.w[i];
    // The current angle comes back in [0, 360): take the turn nearest the clip's value.
    return a.w[i] >= 1 ? avg : avg + Mathf::DeltaAngle(avg, current) * (1 - a.w[i]);
}

bool Has(const Accum& a, Channel c) {
    return a.w[int(c)] > 0;
}
// Counts on the three axes being neighbours in Channel, so `first` must be the X one.
bool HasAny(const Accum& a, Channel first) {
    return Has(a, first) || Has(a, Channel(int(first) + 1)) || Has(a, Channel(int(first) + 2));
}

void Apply(const Accum& a) {
    GameObject* go = a.go;
    Transform* t = go->transform();
    using C = Channel;
    if (HasAny(a, C::PosX)) {
        // Axes without a curve keep the object's own value, and the setter runs only if something
        // changed.
        Vector3 p = t->localPosition(), n = p;
        if (Has(a, C::PosX)) n.x = Blend(p.x, a, C::PosX);
        if (Has(a, C::PosY)) n.y = Blend(p.y, a, C::PosY);
        if (Has(a, C::PosZ)) n.z = Blend(p.z, a, C::PosZ);
        if (!(n == p)) t->set_localPosition(n);
    }
    if (HasAny(a, C::RotX)) {
        bool all = Has(a, C::RotX) && Has(a, C::RotY) && Has(a, C::RotZ);
        Vector3 e = all ? Vector3{} : t->localEulerAngles();
        if (Has(a, C::RotX)) e.x = BlendAngle(e.x, a, C::RotX);
        if (Has(a, C::RotY)) e.y = BlendAngle(e.y, a, C::RotY);
        if (Has(a, C::RotZ)) e.z = BlendAngle(e.z, a, C::RotZ);
        Quaternion q = Quaternion::Euler(e);
        if (!(q == t->localRotation())) t->set_localRotation(q);
    }
    if (HasAny(a, C::ScaleX)) {
        Vector3 s = t->localScale(), n = s;
        if (Has(a, C::ScaleX)) n.x = Blend(s.x, a, C::ScaleX);
        if (Has(a, C::ScaleY)) n.y = Blend(s.y, a, C::ScaleY);
        if (Has(a, C::ScaleZ)) n.z = Blend(s.z, a, C::ScaleZ);
        if (!(n == s)) t->set_localScale(n);
    }
    if (Has(a, C::ColR) || Has(a, C::ColG) || Has(a, C::ColB) || Has(a, C::ColA)) {
        Color c;
        if (ReadAnimatedColor(go, c)) {
            if (Has(a, C::ColR)) c.r = Blend(c.r, a, C::ColR);
            if (Has(a, C::ColG)) c.g = Blend(c.g, a, C::ColG);
            if (Has(a, C::ColB)) c.b = Blend(c.b, a, C::ColB);
            if (Has(a, C::ColA)) c.a = Blend(c.a, a, C::ColA);
            WriteAnimatedColor(go, c);
        }
    }
    if (Has(a, C::Fill)) {
        float f;
        if (ReadAnimatedFill(go, f)) WriteAnimatedFill(go, Blend(f, a, C::Fill));
    }
    if (a.activeWeight > 0) {
        bool on = a.activeValue >= 0.5f;
        if (go->activeSelf() != on) go->SetActive(on);
    }
}

}  // namespace

// Ping-pong folds a period of two lengths back on itself: length 2, t = 3 gives 1. A loop at
// exactly its length is back at 0. The length test also keeps fmod from a zero divisor.
float WrapTime(WrapMode mode, float t, float length) {
    if (length <= 0) return 0;
    switch (mode) {
        case WrapMode::Loop:
            return std::fmod(std::max(t, 0.0f), length);
        case WrapMode::PingPong: {
            float p = std::fmod(std::max(t, 0.0f), 2 * length);
            return p > length ? 2 * length - p : p;
        }
        default:
            return std::clamp(t, 0.0f, length);
    }
}

// A known name only gets its clip swapped; time, weight and fade carry on. The pointer returned
// goes into states_, so a later Add that grows the vector can leave it dangling.
AnimationState* ClipPlayer::Add(const std::string& name, const AnimationClip* clip) {
    if (AnimationState* s = Find(name)) {
        s->clip = clip;
        return s;
    }
    states_.push_back({});
    states_.back().name = name;
    states_.back().clip = clip;
    return &states_.back();
}

AnimationState* ClipPlayer::Find(const std::string& name) {
    for (auto& s : states_)
        if (s.name == name) return &s;
    return nullptr;
}

const AnimationState* ClipPlayer::Find(const std::string& name) const {
    for (auto& s : states_)
        if (s.name == name) return &s;
    return nullptr;
}

// An unknown name returns false before the other states are touched, so what was playing plays on.
bool ClipPlayer::Play(const std::string& name, bool restart) {
    AnimationState* s = Find(name);
    if (!s) return false;
    for (auto& o : states_)
        if (&o != s) {
            o.enabled = false;
            o.weight = 0;
            o.time = 0;
            o.fadeRate = 0;
        }
    if (!s->enabled || restart) {
        s->time = 0;
        s->fresh = true;
    }
    s->enabled = true;
    s->weight = 1;
    // Ends a fade still under way, which would otherwise go on pulling the weight away from 1.
    s->fadeRate = 0;
    return true;
}

bool ClipPlayer::CrossFade(const std::string& name, float seconds, bool restart) {
    if (seconds <= 0) return Play(name, restart);
    AnimationState* s = Find(name);
    if (!s) return false;
    // In weight per second: 0.5 s gives 2. A state already down at 0.4 is therefore gone after 0.2
    // s, not the full time.
    float rate = 1.0f / seconds;
    for (auto& o : states_) {
        if (&o == s || !o.enabled) continue;
        o.fadeTarget = 0;
        o.fadeRate = rate;
    }
    if (!s->enabled || restart) {
        s->time = 0;
        s->fresh = true;
        // Only a state that was off starts from 0; one restarted while playing keeps its weight,
        // so the blend does not jump.
        if (!s->enabled) s->weight = 0;
    }
    s->enabled = true;
    s->fadeTarget = 1;
    s->fadeRate = rate;
    return true;
}

void ClipPlayer::Stop() {
    for (auto& s : states_) {
        s.enabled = false;
        s.weight = 0;
        s.time = 0;
        s.fadeRate = 0;
    }
}

void ClipPlayer::Stop(const std::string& name) {
    if (AnimationState* s = Find(name)) {
        s->enabled = false;
        s->weight = 0;
        s->time = 0;
        s->fadeRate = 0;
    }
}

bool ClipPlayer::IsPlaying(const std::string& name) const {
    const AnimationState* s = Find(name);
    return s && s->enabled;
}

bool ClipPlayer::isPlaying() const {
    for (auto& s : states_)
        if (s.enabled) return true;
    return false;
}

bool ClipPlayer::loopsForever() const {
    bool any = false;
    for (auto& s : states_) {
        if (!s.enabled) continue;
        if (!s.clip || s.fadeRate != 0) return false;
        if (s.clip->wrapMode != WrapMode::Loop && s.clip->wrapMode != WrapMode::PingPong) return false;
        any = true;
    }
    return any;
}

// Gathers from every state before writing anything, so blends start from values this step has not
// yet changed. A curve may have at most four channels, the size of `values`.
void ClipPlayer::Sample(GameObject* root) {
    std::vector<Accum> accs;
    float values[4];
    for (auto& s : states_) {
        if (!s.enabled || s.weight <= 0 || !s.clip) continue;
        float lt = WrapTime(s.clip->wrapMode, s.time, s.clip->length);
        for (auto& c : s.clip->curves) {
            GameObject* target = root;
            if (!c.path.empty()) {
                Transform* t = root->transform()->Find(c.path);
                if (!t) continue;  // a child the clip expects is missing: that curve rests
                target = t->gameObject();
            }
            auto it = std::find_if(accs.begin(), accs.end(), [&](const Accum& a) { return a.go == target; });
            if (it == accs.end()) {
                accs.push_back({});
                accs.back().go = target;
                // push_back may have moved the storage, so the iterator is taken anew.
                it = accs.end() - 1;
            }
            c.Evaluate(lt, values);
            for (size_t j = 0; j < c.channels.size(); ++j) {
                Channel ch = c.channels[j];
                if (ch == Channel::Active) {
                    // The strict comparison lets the earlier state win a tie.
                    if (s.weight > it->activeWeight) it->activeValue = values[j], it->activeWeight = s.weight;
                    continue;
                }
                it->sum[int(ch)] += values[j] * s.weight;
                it->w[int(ch)] += s.weight;
            }
        }
    }
    for (auto& a : accs)
        if (a.go->IsAlive()) Apply(a);
}

// The range leaves out `from` and includes `to`, so an event at 0.1 fires in the step 0 to 0.1 and
// not again in 0.1 to 0.2. `inclusiveStart` adds events at the very start of a fresh state. A head
// moving backwards fires none.
void ClipPlayer::FireEvents(GameObject* root, AnimationState& s, float from, float to, bool inclusiveStart) {
    // `s` is not read after this line: an event's handler may add states and so move it.
    const AnimationClip* clip = s.clip;
    if (!clip || clip->events.empty() || to < from) return;
    float len = clip->length;
    std::vector<std::pair<float, const AnimationEvent*>> due;
    auto inRange = [&](float t) { return (inclusiveStart ? t >= from : t > from) && t <= to; };
    if ((clip->wrapMode == WrapMode::Loop || clip->wrapMode == WrapMode::PingPong) && len > 0) {
        float period = clip->wrapMode == WrapMode::Loop ? len : 2 * len;
        // Times are not wrapped, so each repeat k shifts the events by k periods. Loop of length
        // 2, step 3.9 to 4.1: k is 1 and 2, and an event at 0 falls due at 4.
        long first = long(std::floor(from / period)), last = long(std::floor(to / period));
        for (long k = first; k <= last && due.size() < size_t(kMaxEventsPerStep); ++k)
            for (auto& e : clip->events) {
                float t = e.time + float(k) * period;
                if (inRange(t)) due.push_back({t, &e});
            }
        std::stable_sort(due.begin(), due.end(), [](auto& a, auto& b) { return a.first < b.first; });
    } else {
        // With the head held past the end, `from` lies beyond `end` and nothing fires again.
        float end = std::min(to, len);
        for (auto& e : clip->events)
            if ((inclusiveStart ? e.time >= from : e.time > from) && e.time <= end)
                due.push_back({e.time, &e});
    }
    for (auto& entry : due) {
        auto* e = entry.second;  // not a structured binding: the lambda below captures it
        bool delivered = false;
        // Indexed, with the size read anew each time, because a handler may change the component
        // list.
        for (size_t i = 0; i < root->components().size(); ++i) {
            Component* c = root->components()[i].get();
            if (!c->IsAlive() || !c->typeInfo()) continue;
            const MethodInfo* m = c->typeInfo()->findMethod(e->method);
            if (!m) continue;
            delivered = true;
            Engine::SafeCall(c, e->method.c_str(), [&] { m->call(c, e->arg); });
            if (!root->IsAlive() || !root->activeInHierarchy()) return;
        }
        if (!delivered)
            Log::Warningf("animation event \"{}\" of clip \"{}\" on \"{}\" has no receiver", e->method,
                          clip->name, root->path());
    }
}

void ClipPlayer::Update(GameObject* root, float dt) {
    // Holds an index and copied times, not a pointer: handlers may grow states_ or restart a state
    // while the steps are worked through.
    struct Step {
        size_t index;
        float from, to;
        bool fresh;
    };
    std::vector<Step> steps;
    for (size_t i = 0; i < states_.size(); ++i) {
        AnimationState& s = states_[i];
        if (!s.enabled) continue;
        float from = s.time;
        s.time += dt * s.speed;
        steps.push_back({i, from, s.time, s.fresh});
        s.fresh = false;
        if (s.fadeRate > 0) {
            s.weight = Mathf::MoveTowards(s.weight, s.fadeTarget, s.fadeRate * dt);
            // Frame times summed in floats fall a hair short of a round fade.
            if (std::fabs(s.weight - s.fadeTarget) < 1e-4f) s.weight = s.fadeTarget;
            if (s.weight == s.fadeTarget) s.fadeRate = 0;
        }
    }
    // Comes before the events, so handlers see this step's pose, and before the switching off
    // below, so an ending clip still gets its last frame written.
    Sample(root);
    for (auto& st : steps) {
        if (st.index >= states_.size()) break;
        AnimationState& s = states_[st.index];
        FireEvents(root, s, st.from, st.to, st.fresh);
        if (!root->IsAlive() || !root->activeInHierarchy()) return;
    }
    for (auto& s : states_) {
        // A finished fade has rate 0, which tells it from a fade-in still at weight 0. After Play
        // the target may be an old 0, but the weight of 1 keeps the state on.
        bool faded = s.enabled && s.weight <= 0 && s.fadeRate == 0 && s.fadeTarget <= 0;
        bool ended = s.enabled && !holdAtEnd && s.clip && s.clip->wrapMode == WrapMode::Once &&
                     s.time >= s.clip->length;
        if (faded || ended) {
            s.enabled = false;
            s.weight = 0;
            s.time = 0;
        }
    }
}

}  // namespace sl
