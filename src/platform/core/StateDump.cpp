/*
 * Gathers a snapshot of the running game into one JSON object and can write it to disk. Build
 * reads the scene, clocks, preferences, live objects and log at the moment of the call, then runs
 * the registered section callbacks last, so a section may replace a member built before it. The
 * callbacks sit in one process-wide table until ClearSections empties it or the same name is set
 * again.
 */
#include "platform/core/StateDump.h"

#include <fstream>
#include <map>
#include <unordered_map>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"

namespace sl {

namespace {
// Made on first use, so a section may be set even while other files' statics are being
// initialized. The map hands sections to Build in name order.
std::map<std::string, std::function<Value()>>& Sections() {
    static std::map<std::string, std::function<Value()>> s;
    return s;
}
}  // namespace

// Build calls `fill` unchecked and possibly much later: it must not be empty, and whatever it
// captures must live until the section is replaced or cleared.
void StateDump::SetSection(const std::string& name, std::function<Value()> fill) {
    Sections()[name] = std::move(fill);
}
void StateDump::ClearSections() {
    Sections().clear();
}

Value StateDump::Build() {
    Value d = Value::MakeObject();
    Scene s = SceneManager::GetActiveScene();
    d["scene"] = s.name;
    d["frame"] = double(Time::frameCount);
    d["time"] = double(Time::timeAsDouble);
    d["lastSceneLoadMs"] = SceneManager::Current().lastLoadMs();
    Value prefs = Value::MakeObject();
    for (auto& [k, v] : PlayerPrefs::Current().All()) {
        Value e = Value::MakeObject();
        if (auto* i = std::get_if<int32_t>(&v)) {
            e["type"] = "int";
            e["value"] = double(*i);
        } else if (auto* f = std::get_if<float>(&v)) {
            e["type"] = "float";
            e["value"] = double(*f);
        } else {
            e["type"] = "string";
            e["value"] = std::get<std::string>(v);
        }
        prefs[k] = std::move(e);
    }
    d["prefs"] = std::move(prefs);
    Value objects = Value::MakeObject();
    Value::Object& list = objects.asObject();
    std::unordered_map<std::string, int> seen;
    std::unordered_map<std::string, size_t> at;  // a path's place in the list
    for (GameObject* go : SceneManager::Current().Objects()) {
        if (!go->IsAlive()) continue;
        std::string path = go->path();
        // Siblings may share a name; later ones get a number so no entry is lost.
        int n = ++seen[path];
        // Three objects with the path "A/B" are listed as "A/B", "A/B #2" and "A/B #3".
        if (n > 1) path += " #" + std::to_string(n);
        Value o = Value::MakeObject();
        o["active"] = go->activeSelf();
        o["activeInHierarchy"] = go->activeInHierarchy();
        for (auto& c : go->components())
            if (c->IsAlive()) c->DumpState(o);
        // The size before appending is the new entry's index, which holds because nothing is
        // erased from the list. try_emplace copies `path`, so it can still be moved below.
        auto [it, added] = at.try_emplace(path, list.size());
        if (added)
            list.emplace_back(std::move(path), std::move(o));
        else
            list[it->second].second = std::move(o);
    }
    d["objects"] = std::move(objects);
    Value log = Value::MakeArray();
    for (auto& l : Log::Lines()) log.push_back(l);
    d["log"] = std::move(log);
    // Present and empty even when no section of that name was set.
    d["analytics"] = Value::MakeArray();
    d["ads"] = Value::MakeArray();
    for (auto& [name, fill] : Sections()) d[name] = fill();
    return d;
}

bool StateDump::WriteFile(const std::string& path, std::string& error) {
    std::string text = Build().Dump(1);
    std::string tmp = path + ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        if (!f) {
            error = path + ": cannot be written";
            return false;
        }
        f << text << "\n";
        if (!f.flush()) {
            error = path + ": write failed";
            return false;
        }
    }
    // The stream closed at the end of the block above, so the rename puts a finished file in place
    // and a reader never meets half a dump.
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        error = path + ": cannot be replaced";
        return false;
    }
    return true;
}

}  // namespace sl
