/*
 * Runs a state machine that picks which clip plays on an object. AnimatorController::Parse
 * resolves the names in the controller data into indexes, and the result is immutable and may be
 * shared by many animators. Each Animator therefore keeps its own parameter values, current state
 * and clip player, which Prepare builds from the controller. Scripts change parameters through the
 * setters, and Advance tests the transitions against them, enters at most one new state through
 * Enter, and then moves the clip player on. Enabled animators register themselves in a global list
 * that Enabled copies out.
 */
#include "platform/anim/Animator.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/core/GameObject.h"
#include "platform/core/LogFormat.h"
#include "platform/core/Resources.h"

namespace sl {

namespace {

using P = AnimatorController::ParamType;
using Mode = AnimatorController::Condition::Mode;

// Raw pointers, added in OnEnable and removed in OnDisable, so an animator must be disabled before
// it is destroyed.
std::vector<Animator*>& List() {
    static std::vector<Animator*> v;
    return v;
}

// Holds controllers read from files, keyed by the path as written. Inline controllers never enter
// it.
std::map<std::string, std::shared_ptr<const AnimatorController>>& FileCache() {
    static std::map<std::string, std::shared_ptr<const AnimatorController>> c;
    return c;
}

// Gives the same words that Parse accepts for "type", so messages use the spelling found in the
// controller data.
const char* TypeName(P t) {
    switch (t) {
        case P::Float:
            return "float";
        case P::Int:
            return "int";
        case P::Bool:
            return "bool";
        case P::Trigger:
            return "trigger";
    }
    return "?";
}

// Refuses anything but an object whose keys are all in the list. The prefix in at tells the reader
// which parameter, state or transition is wrong.
bool CheckKeys(const Value& v, std::initializer_list<const char*> keys, const std::string& at,
               std::string& err) {
    if (!v.isObject()) return err = at + "must be an object", false;
    for (auto& member : v.asObject()) {
        const std::string& k = member.first;  // not a structured binding: lambdas capture it
        if (std::none_of(keys.begin(), keys.end(), [&](const char* n) { return k == n; }))
            return err = at + "unknown key \"" + k + "\"", false;
    }
    return true;
}

}  // namespace

// Returns the position in parameters, which is also the position in each animator's values_, or -1
// when the name is unknown.
int AnimatorController::FindParameter(const std::string& name) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == name) return int(i);
    return -1;
}

int AnimatorController::FindState(const std::string& name) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return int(i);
    return -1;
}

// Reads the sections in order of dependence, whatever their order in the data: states name clips,
// the default state and transitions name states, and conditions name parameters. Names become
// indexes here, so the vectors must not be reordered afterwards. On false, out may be partly
// filled.
bool AnimatorController::Parse(const Value& v, AnimatorController& out, LoadContext& ctx, std::string& err) {
    out = AnimatorController{};
    out.source = v;
    if (!CheckKeys(v, {"clips", "parameters", "states", "transitions", "defaultState"}, "the controller ",
                   err))
        return false;
    if (const Value* c = v.find("clips"))
        if (!FieldCodec<ClipList>::Read(*c, out.clips, ctx, err)) return err = "clips" + err, false;
    if (const Value* ps = v.find("parameters")) {
        if (!ps->isArray()) return err = "\"parameters\" must be an array", false;
        for (size_t i = 0; i < ps->size(); ++i) {
            const Value& p = ps->asArray()[i];
            std::string at = "parameter " + std::to_string(i) + ": ";
            if (!CheckKeys(p, {"name", "type", "default"}, at, err)) return false;
            Parameter par;
            const Value* n = p.find("name");
            const Value* t = p.find("type");
            if (!n || !n->isString() || !t || !t->isString())
                return err = at + "needs \"name\" and \"type\"", false;
            par.name = n->asString();
            const std::string& ts = t->asString();
            if (ts == "float")
                par.type = P::Float;
            else if (ts == "int")
                par.type = P::Int;
            else if (ts == "bool")
                par.type = P::Bool;
            else if (ts == "trigger")
                par.type = P::Trigger;
            else
                return err = at + "\"type\" must be float, int, bool or trigger", false;
            // Stored as a float whatever the type, with true as 1 and false as 0. The kind of
            // default is not matched against the type, so a bool parameter may be given a number.
            if (const Value* d = p.find("default")) {
                if (d->isBool())
                    par.defaultValue = d->asBool() ? 1.0f : 0.0f;
                else if (d->isNumber())
                    par.defaultValue = float(d->asNumber());
                else
                    return err = at + "\"default\" must be a number or true/false", false;
            }
            // Names must be unique because the lookup stops at the first match. The check runs
            // before the push, or the parameter would find itself.
            if (out.FindParameter(par.name) >= 0)
                return err = at + "a second parameter \"" + par.name + "\"", false;
            out.parameters.push_back(par);
        }
    }
    const Value* ss = v.find("states");
    if (!ss || !ss->isArray() || ss->size() == 0) return err = "the controller needs \"states\"", false;
    for (size_t i = 0; i < ss->size(); ++i) {
        const Value& s = ss->asArray()[i];
        std::string at = "state " + std::to_string(i) + ": ";
        if (!CheckKeys(s, {"name", "clip", "speed"}, at, err)) return false;
        State st;
        const Value* n = s.find("name");
        if (!n || !n->isString()) return err = at + "needs a \"name\"", false;
        st.name = n->asString();
        // Optional: a state may have no clip, but a name that is given must be in the list read
        // above.
        if (const Value* c = s.find("clip")) {
            if (!c->isString() || !out.clips.Find(c->asString()))
                return err = at + "\"clip\" must name one of the controller's clips", false;
            st.clip = c->asString();
        }
        if (const Value* sp = s.find("speed")) {
            if (!sp->isNumber()) return err = at + "\"speed\" must be a number", false;
            st.speed = float(sp->asNumber());
        }
        if (out.FindState(st.name) >= 0) return err = at + "a second state \"" + st.name + "\"", false;
        out.states.push_back(st);
    }
    // Without this key the default stays 0, the first state, which exists because an empty
    // "states" was refused above.
    if (const Value* d = v.find("defaultState")) {
        out.defaultState = d->isString() ? out.FindState(d->asString()) : -1;
        if (out.defaultState < 0) return err = "\"defaultState\" must name a state", false;
    }
    if (const Value* ts = v.find("transitions")) {
        if (!ts->isArray()) return err = "\"transitions\" must be an array", false;
        for (size_t i = 0; i < ts->size(); ++i) {
            const Value& t = ts->asArray()[i];
            std::string at = "transition " + std::to_string(i) + ": ";
            if (!CheckKeys(t, {"from", "to", "conditions", "duration", "exitTime", "canTransitionToSelf"}, at,
                           err))
                return false;
            Transition tr;
            const Value* from = t.find("from");
            const Value* to = t.find("to");
            if (!from || !from->isString() || !to || !to->isString())
                return err = at + "needs \"from\" (a state or \"Any\") and \"to\"", false;
            // Both "Any" and an unknown name end up as -1, so the check below compares the text
            // again to tell them apart. "Any" is reserved only in "from"; in "to" it is looked up
            // like any other state name.
            tr.from = from->asString() == "Any" ? -1 : out.FindState(from->asString());
            tr.to = out.FindState(to->asString());
            if ((tr.from < 0 && from->asString() != "Any") || tr.to < 0)
                return err = at + "unknown state", false;
            if (const Value* d = t.find("duration")) {
                if (!d->isNumber() || d->asNumber() < 0)
                    return err = at + "\"duration\" must be seconds", false;
                tr.duration = float(d->asNumber());
            }
            if (const Value* e = t.find("exitTime")) {
                if (!e->isNumber() || e->asNumber() < 0)
                    return err = at + "\"exitTime\" must be 0 or more", false;
                tr.exitTime = float(e->asNumber());
            }
            if (const Value* s = t.find("canTransitionToSelf")) {
                if (!s->isBool()) return err = at + "\"canTransitionToSelf\" must be true or false", false;
                tr.canTransitionToSelf = s->asBool();
            }
            if (const Value* cs = t.find("conditions")) {
                if (!cs->isArray()) return err = at + "\"conditions\" must be an array", false;
                for (size_t j = 0; j < cs->size(); ++j) {
                    const Value& c = cs->asArray()[j];
                    std::string cat = at + "condition " + std::to_string(j) + ": ";
                    if (!CheckKeys(c, {"parameter", "mode", "threshold"}, cat, err)) return false;
                    Condition cond;
                    const Value* p = c.find("parameter");
                    // A missing, non-string or unknown name all become -1 and share one message.
                    // Past this check the index can be used on parameters and values_ directly.
                    cond.parameter = p && p->isString() ? out.FindParameter(p->asString()) : -1;
                    if (cond.parameter < 0) return err = cat + "\"parameter\" must name a parameter", false;
                    const Value* m = c.find("mode");
                    std::string ms = m && m->isString() ? m->asString() : "";
                    static const std::pair<const char*, Mode> modes[] = {
                        {"If", Mode::If},     {"IfNot", Mode::IfNot},   {"Greater", Mode::Greater},
                        {"Less", Mode::Less}, {"Equals", Mode::Equals}, {"NotEqual", Mode::NotEqual}};
                    bool found = false;
                    for (auto& [name, mode] : modes)
                        if (ms == name) cond.mode = mode, found = true;
                    if (!found)
                        return err = cat + "\"mode\" must be If, IfNot, Greater, Less, Equals or NotEqual",
                               false;
                    P type = out.parameters[size_t(cond.parameter)].type;
                    bool flag = type == P::Bool || type == P::Trigger;
                    bool flagMode = cond.mode == Mode::If || cond.mode == Mode::IfNot;
                    // Flags pair only with If and IfNot, numbers only with the comparing modes.
                    // "Greater" on a trigger and "If" on an int are both refused.
                    if (flag != flagMode)
                        return err = cat + "mode \"" + ms + "\" does not suit a " + TypeName(type) +
                                     " parameter",
                               false;
                    // Stays 0 when left out. If and IfNot accept a threshold, but Holds does not
                    // look at it for them.
                    if (const Value* th = c.find("threshold")) {
                        if (!th->isNumber()) return err = cat + "\"threshold\" must be a number", false;
                        cond.threshold = float(th->asNumber());
                    }
                    tr.conditions.push_back(cond);
                }
            }
            // Holds returns true for a transition with neither conditions nor an exit time, so it
            // would fire as soon as it was tested. An exit time of 1 makes it wait for one full
            // run of the clip.
            if (tr.conditions.empty() && tr.exitTime < 0) tr.exitTime = 1;
            out.transitions.push_back(std::move(tr));
        }
    }
    return true;
}

// Takes null for no controller, a string for a shared controller file, and anything else as an
// inline controller belonging to this reference alone. The old controller is dropped first, so a
// failed read leaves the reference empty.
bool FieldCodec<ControllerRef>::Read(const Value& v, ControllerRef& out, LoadContext& ctx, std::string& err) {
    out.controller.reset();
    if (v.isNull()) return true;
    if (v.isString()) {
        auto& cache = FileCache();
        // Animators naming the same path get the same controller object, and the file is read and
        // parsed only the first time.
        if (auto it = cache.find(v.asString()); it != cache.end()) return out.controller = it->second, true;
        auto full = Resources::ContentPath(v.asString());
        if (!full) return err = "\"" + v.asString() + "\" is not a path inside the content folder", false;
        std::string text;
        Value parsed;
        if (!Resources::ReadFile(*full, text, err)) return false;
        if (!Value::Parse(text, parsed, err)) return err = v.asString() + ": " + err, false;
        auto c = std::make_shared<AnimatorController>();
        if (!AnimatorController::Parse(parsed, *c, ctx, err)) return err = v.asString() + ": " + err, false;
        // Set after Parse, which resets the whole object at its start. Write relies on this field
        // to tell a controller file from an inline controller.
        c->file = v.asString();
        // Reached only when parsing succeeded, so a broken file is read again at the next request.
        cache[c->file] = c;
        out.controller = c;
        return true;
    }
    auto c = std::make_shared<AnimatorController>();
    if (!AnimatorController::Parse(v, *c, ctx, err)) return false;
    out.controller = c;
    return true;
}

Value FieldCodec<ControllerRef>::Write(const ControllerRef& c, const SaveContext&) {
    if (!c.controller) return Value{};
    return c.controller->file.empty() ? c.controller->source : Value(c.controller->file);
}

// Builds a separate list of references, so enabling or disabling animators while walking it does
// not change the list being walked.
std::vector<Ref<Animator>> Animator::Enabled() {
    return {List().begin(), List().end()};
}

// Brings the animator's own state in line with its controller, and returns false when there is
// none. Calling it again is cheap while the controller is the same object. A different one resets
// everything: parameters return to their defaults and no state is current until Advance or
// CrossFade enters one.
bool Animator::Prepare() {
    const AnimatorController* c = controller.controller.get();
    if (!c) return false;
    if (prepared_ == c) return true;
    prepared_ = c;
    values_.clear();
    // Filled in the order of parameters, so one index serves both vectors.
    for (auto& p : c->parameters) values_.push_back(p.defaultValue);
    player_ = ClipPlayer{};
    player_.holdAtEnd = true;
    for (auto& s : c->states) {
        // Player states are keyed by the state's name, not the clip's, so two states can play the
        // same clip at different speeds.
        AnimationState* st = player_.Add(s.name, c->clips.Find(s.clip));
        st->speed = s.speed;
    }
    current_ = -1;
    transitionTo_ = -1;
    return true;
}

// Finds the slot a setter writes to, or logs a warning and returns null, which makes the setter do
// nothing. The pointer is good only until Prepare next rebuilds values_, so use it at once and
// don't keep it.
float* Animator::Param(const std::string& name, P want, const char* what) {
    if (!Prepare()) return nullptr;
    int i = prepared_->FindParameter(name);
    if (i < 0) {
        Log::Warningf("{}: the animator has no parameter \"{}\"", gameObject()->path(), name);
        return nullptr;
    }
    P type = prepared_->parameters[size_t(i)].type;
    // SetBool may also write a trigger, but SetTrigger and ResetTrigger are refused on a bool.
    bool ok = type == want || (want == P::Bool && type == P::Trigger);
    if (!ok) {
        Log::Warningf("{}: {} on the {} parameter \"{}\"", gameObject()->path(), what, TypeName(type), name);
        return nullptr;
    }
    return &values_[size_t(i)];
}

// The getters' lookup. Being const it cannot call Prepare, and it gives null without a warning, so
// getters return 0 or false for an unknown name or before the first Prepare. It doesn't check the
// type either.
const float* Animator::Param(const std::string& name) const {
    if (!prepared_) return nullptr;
    int i = prepared_->FindParameter(name);
    return i < 0 ? nullptr : &values_[size_t(i)];
}

void Animator::SetFloat(const std::string& n, float v) {
    if (float* p = Param(n, P::Float, "SetFloat")) *p = v;
}
void Animator::SetInteger(const std::string& n, int v) {
    if (float* p = Param(n, P::Int, "SetInteger")) *p = float(v);
}
void Animator::SetBool(const std::string& n, bool v) {
    if (float* p = Param(n, P::Bool, "SetBool")) *p = v ? 1.0f : 0.0f;
}
// The value stays 1 until a transition that tests it is taken or ResetTrigger clears it, so a
// trigger set during a fade still counts once the fade is over.
void Animator::SetTrigger(const std::string& n) {
    if (float* p = Param(n, P::Trigger, "SetTrigger")) *p = 1;
}
void Animator::ResetTrigger(const std::string& n) {
    if (float* p = Param(n, P::Trigger, "ResetTrigger")) *p = 0;
}
float Animator::GetFloat(const std::string& n) const {
    const float* p = Param(n);
    return p ? *p : 0.0f;
}
int Animator::GetInteger(const std::string& n) const {
    const float* p = Param(n);
    // Rounds to the nearest integer instead of cutting off: an int parameter with a default of 2.6
    // reads as 3.
    return p ? int(std::lround(*p)) : 0;
}
bool Animator::GetBool(const std::string& n) const {
    const float* p = Param(n);
    return p && *p != 0;
}

// Makes the target current at once, not at the end of the fade, so currentState and the normalized
// time describe the destination while the old state is still fading out. Needs a valid state index
// and a prepared controller.
void Animator::Enter(int state, float duration) {
    current_ = state;
    const std::string& name = prepared_->states[size_t(state)].name;
    player_.CrossFade(name, duration, true);
    // Marks a fade in progress, which holds back transitions in Advance. With a duration of 0
    // there is nothing to wait for, and the next transition can be tested straight away.
    transitionTo_ = duration > 0 ? state : -1;
}

void Animator::Play(const std::string& state) {
    CrossFade(state, 0);
}

// A script's call doesn't look at transitions or conditions, and it may interrupt a running fade.
void Animator::CrossFade(const std::string& state, float seconds) {
    if (!Prepare()) return;
    int s = prepared_->FindState(state);
    if (s < 0) {
        Log::Warningf("{}: the animator has no state \"{}\"", gameObject()->path(), state);
        return;
    }
    Enter(s, seconds);
}

// The static empty string gives the returned reference something that outlives the call when no
// state has been entered.
const std::string& Animator::currentState() const {
    static const std::string none;
    return prepared_ && current_ >= 0 ? prepared_->states[size_t(current_)].name : none;
}

float Animator::GetCurrentStateNormalizedTime() const {
    if (!prepared_ || current_ < 0) return 0;
    const AnimationState* s = player_.Find(prepared_->states[size_t(current_)].name);
    return s ? s->normalizedTime() : 0;
}

// True when the exit time, if there is one, has been reached and every condition holds. With an
// exitTime of 0.9, a state at 0.8 fails before its conditions are looked at. Reads values only;
// Advance clears the triggers.
bool Animator::Holds(const AnimatorController::Transition& t) const {
    if (t.exitTime >= 0 && GetCurrentStateNormalizedTime() < t.exitTime) return false;
    for (auto& c : t.conditions) {
        float v = values_[size_t(c.parameter)];
        bool ok = false;
        switch (c.mode) {
            case Mode::If:
                ok = v != 0;
                break;
            case Mode::IfNot:
                ok = v == 0;
                break;
            case Mode::Greater:
                ok = v > c.threshold;
                break;
            case Mode::Less:
                ok = v < c.threshold;
                break;
            case Mode::Equals:
                ok = v == c.threshold;
                break;
            case Mode::NotEqual:
                ok = v != c.threshold;
                break;
        }
        if (!ok) return false;
    }
    return true;
}

// One frame of the state machine. The order matters: a state must be current before transitions
// are tested, a finished fade must be noticed before new transitions are allowed, and the player
// moves last so that a state entered this frame already plays in it.
void Animator::Advance(float dt) {
    if (!Prepare()) return;
    // Nothing is current on the first call or after Prepare has reset for another controller.
    // Entering with duration 0 starts the default state without a fade.
    if (current_ < 0) Enter(prepared_->defaultState, 0);
    if (transitionTo_ >= 0) {
        const AnimationState* s = player_.Find(prepared_->states[size_t(transitionTo_)].name);
        // The fade is over once the target has full weight. Until then no transition is tested, so
        // not even one from "Any" can interrupt a fade.
        if (!s || s->weight >= 1) transitionTo_ = -1;
    }
    if (transitionTo_ < 0) {
        // Two passes over the same list: pass 0 takes only transitions from "Any", pass 1 only
        // those from the current state. Within a pass the written order decides.
        for (int pass = 0; pass < 2; ++pass)
            for (auto& t : prepared_->transitions) {
                bool fromAny = t.from < 0;
                if ((pass == 0) != fromAny || (!fromAny && t.from != current_)) continue;
                // Without this, a transition from "Any" whose bool condition stays true would
                // restart its own target again and again.
                if (fromAny && t.to == current_ && !t.canTransitionToSelf) continue;
                if (!Holds(t)) continue;
                // Triggers are used up only by the transition that is taken. Those tested by
                // transitions that did not hold stay set for later frames, and bools are left
                // alone.
                for (auto& c : t.conditions)
                    if (prepared_->parameters[size_t(c.parameter)].type == P::Trigger)
                        values_[size_t(c.parameter)] = 0;
                Enter(t.to, t.duration);
                // break leaves only the inner loop. Setting pass to 2 ends the outer one as well,
                // so at most one transition is taken per frame.
                pass = 2;
                break;
            }
    }
    // speed scales the time step for the whole player, on top of each state's own speed: 0.02
    // seconds at speed 2 become 0.04.
    player_.Update(gameObject(), dt * speed);
}

// Prepares early so that the getters return the controller's defaults before the first Advance.
void Animator::OnLoaded() {
    Prepare();
}

void Animator::OnEnable() {
    List().push_back(this);
}
void Animator::OnDisable() {
    std::erase(List(), this);
}

// Publishes the fields and methods under the names content refers to, so renaming one of these
// strings breaks data that uses it. The methods go through wrappers taking one string, which is
// why SetBool appears as separate SetBoolTrue and SetBoolFalse.
void Animator::Describe(TypeBuilder<Animator>& t) {
    t.field("controller", &Animator::controller)
        .field("speed", &Animator::speed)
        .field("unscaledTime", &Animator::unscaledTime)
        .method("SetTrigger", &Animator::SetTriggerByName)
        .method("SetBoolTrue", &Animator::SetBoolTrue)
        .method("SetBoolFalse", &Animator::SetBoolFalse)
        .method("Play", &Animator::PlayByName);
}

}  // namespace sl
