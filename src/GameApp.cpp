#include "GameApp.h"

#include <fcntl.h>
#include <fmt/core.h>
#include <unistd.h>

#include <charconv>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>

#include "components.h"
#include "platform/StandardSystems.h"
#include "platform/core/Engine.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/Layers.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/StateDump.h"
#include "platform/core/Time.h"
#include "platform/input/Replay.h"
#include "platform/input/Scenario.h"
#include "platform/render/PictureLoader.h"
#include "platform/render/RenderSystem.h"
#include "platform/sdk/AnalyticsStandIn.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "ride/Autopilot.h"
#include "ride/HumanRider.h"
#include "state/GameConstants.h"
#include "state/StoredKeys.h"
#include "state/StoredValues.h"

namespace sl {

namespace {

class CommitTrace {
  public:
    bool Open(const std::string& path, Engine& engine, std::string& error) {
        fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd_ < 0) {
            error = path + ": cannot be written";
            return false;
        }
        last_ = engine.store().All();
        Write("start " + Encode(last_));
        engine.SetCommitHooks(
            [this, &engine] {
                std::map<std::string, StoreValue> now = engine.store().All();
                Value changes = Value::MakeObject();
                for (auto& [k, v] : now)
                    if (auto it = last_.find(k); it == last_.end() || it->second != v)
                        changes[k] = ValueOf(v);
                for (auto& [k, v] : last_)
                    if (!now.count(k)) changes[k] = nullptr;
                Write(fmt::format("pending {} {}", engine.frame(), changes.Dump()));
                last_ = std::move(now);
            },
            [this, &engine] { Write(fmt::format("committed {}", engine.frame())); });
        return true;
    }
    ~CommitTrace() {
        if (fd_ >= 0) ::close(fd_);
    }

  private:
    static Value ValueOf(const StoreValue& v) {
        Value e = Value::MakeObject();
        if (auto* i = std::get_if<int32_t>(&v)) {
            e["int"] = double(*i);
        } else if (auto* f = std::get_if<float>(&v)) {
            e["float"] = double(*f);
        } else {
            e["string"] = std::get<std::string>(v);
        }
        return e;
    }
    static std::string Encode(const std::map<std::string, StoreValue>& m) {
        Value all = Value::MakeObject();
        for (auto& [k, v] : m) all[k] = ValueOf(v);
        return all.Dump();
    }
    // One write(2) a line, so a kill leaves whole lines behind.
    void Write(const std::string& line) {
        std::string l = line + "\n";
        if (::write(fd_, l.data(), l.size()) < 0) Log::Error("commit log: write failed");
    }
    int fd_ = -1;
    std::map<std::string, StoreValue> last_;
};

int Refuse(const std::string& msg) {
    std::cerr << "stuntlane: " << msg << "\n";
    return 2;
}

// "MainMenu", "scene2", a test scene's name, or a build index.
std::string SceneToOpen(const GameOptions& o, const SceneManager& sm) {
    if (o.level > 0) return sm.SceneList()[1];
    if (o.scene.empty()) return sm.SceneList()[0];
    int index = -1;
    auto r = std::from_chars(o.scene.data(), o.scene.data() + o.scene.size(), index);
    if (r.ec == std::errc() && r.ptr == o.scene.data() + o.scene.size()) {
        if (index >= 0 && index < int(sm.SceneList().size())) return sm.SceneList()[size_t(index)];
        return "";
    }
    return o.scene;
}

std::string AccessName(StoreAccess a) {
    switch (a) {
        case StoreAccess::Closed:
            return "closed";
        case StoreAccess::Memory:
            return "memory";
        case StoreAccess::Writable:
            return "writable";
        case StoreAccess::ReadOnly:
            return "read-only";
        case StoreAccess::Busy:
            return "busy";
    }
    return "?";
}

// A line across the top of the screen, over every scene, for as long as the game runs: the
// player's progress is shown but will not be kept.
void ShowStoreNotice(const std::string& text) {
    GameObject* root = GameObject::Create("StoreNotice");
    SceneManager::DontDestroyOnLoad(root);
    root->AddComponent<RectTransform>();
    auto* canvas = root->AddComponent<Canvas>();
    canvas->sortingOrder = 29000;  // over the game's panels, under the ad overlays
    GameObject* strip = GameObject::Create("Strip", root->transform());
    auto* rt = strip->AddComponent<RectTransform>();
    rt->set_anchorMin({0, 1});
    rt->set_anchorMax({1, 1});
    rt->set_pivot({0.5f, 1});
    rt->set_sizeDelta({0, 26});
    rt->set_anchoredPosition({0, 0});
    auto* back = strip->AddComponent<Image>();
    back->color = Color(0.55f, 0.08f, 0.05f, 0.85f);
    back->raycastTarget = false;
    GameObject* label = GameObject::Create("Text", strip->transform());
    auto* lt = label->AddComponent<RectTransform>();
    lt->set_anchorMin({0, 0});
    lt->set_anchorMax({1, 1});
    lt->SetInsets({12, 0}, {-12, 0});
    auto* t = label->AddComponent<Text>();
    t->text = text;
    t->fontSize = 16;
    t->fontStyle = FontStyle::Bold;
    t->alignment = TextAnchor::MiddleCenter;
    t->color = Color::white();
}

// The desktop window opens as it was left: its size (brought within the display) and whether it
// was full screen.
void RecallWindow(RenderOptions& ro) {
    if (PlayerPrefs::HasKey(GameConstants::windowWidth) && PlayerPrefs::HasKey(GameConstants::windowHeight)) {
        ro.width = stored::ReadInt(GameConstants::windowWidth, ro.width);
        ro.height = stored::ReadInt(GameConstants::windowHeight, ro.height);
        ro.fitDisplay = true;
    }
    ro.fullscreen = stored::ReadInt(GameConstants::fullScreen, 0) == 1;
}

// Each frame: the window's state as the next start should find it (writing the same values again
// costs no commit).
void RememberWindow(const Window& w) {
    auto put = [](const std::string& key, int v) {
        if (const StoredKey* k = FindStoredKey(key)) v = stored::Clamp(v, int(k->lo), int(k->hi));
        PlayerPrefs::SetInt(key, v);
    };
    put(GameConstants::windowWidth, w.windowedWidth());
    put(GameConstants::windowHeight, w.windowedHeight());
    put(GameConstants::fullScreen, w.fullscreen() ? 1 : 0);
}

// The pictures the last start's first frame drew, one a line, kept beside the store, so that
// the next start decodes them while its window opens. Only a hint: a missing, damaged or stale
// list costs time, never a picture.
constexpr const char* kStartPictures = "start-pictures.txt";
constexpr size_t kMaxStartPictures = 256;

std::vector<std::string> ReadStartPictures(const std::string& dataDir) {
    std::vector<std::string> names;
    std::ifstream in(dataDir + "/" + kStartPictures);
    for (std::string line; names.size() < kMaxStartPictures && std::getline(in, line);)
        if (!line.empty() && line.size() < 512) names.push_back(line);
    return names;
}

void WriteStartPictures(const std::string& dataDir, const std::vector<std::string>& names) {
    std::string path = dataDir + "/" + kStartPictures, part = path + ".part";
    {
        std::ofstream out(part, std::ios::trunc);
        for (size_t i = 0; i < names.size() && i < kMaxStartPictures; ++i) out << names[i] << "\n";
        if (!out.flush()) return;
    }
    std::error_code ec;
    std::filesystem::rename(part, path, ec);
    if (ec) std::filesystem::remove(part, ec);
}

FrameLoop Play(GameOptions o, CommitTrace& trace, std::string& unsaved) {
    Log::SetEcho(!o.quiet);
    if (!o.record.empty() && !o.replay.empty())
        co_return Refuse("--record and --replay cannot be used together");
    // A replay brings its own seed, frame time, scene and stored keys; it runs on a store in
    // memory, so replaying never touches the player's saved progress.
    ReplayPlayer player;
    std::string err;
    if (!o.replay.empty()) {
        if (!player.Load(o.replay, err)) co_return Refuse(err);
        const ReplayHeader& h = player.header();
        o.seed = h.seed;
        o.dt = h.dt;
        o.scene = h.scene;
        o.level = h.level;
        o.autopilot = h.autopilot;
        o.dataDir.clear();
        o.frames = uint64_t(player.frames());
        o.seconds = 0;
        if (!o.script.empty())
            co_return Refuse("--script cannot be used with --replay: the replay holds the input");
    }
    if (o.humanRider >= 0 && (o.autopilot || !o.record.empty() || !o.replay.empty()))
        co_return Refuse(
            "--rider human rides alone and is not recorded: it repeats exactly from its variant");
    if (o.headless && !o.screenshot.empty())
        co_return Refuse(
            "--screenshot needs a window and is refused with --headless; run under Xvfb instead");

    EngineOptions eo;
    eo.headless = o.headless;
    eo.frameTime = o.dt;
    eo.seed = o.seed;
    eo.contentDir = o.contentDir;
    eo.dataDir = o.dataDir;
    Engine engine(eo);
    SettingsStore& store = engine.store();
    // One game at a time on a data folder: a second one would load the same progress and
    // write its own over the first one's.
    if (store.access() == StoreAccess::Busy) {
        std::cerr << "stuntlane: " << store.notice() << "\n";
        co_return 1;
    }
    // In a window the pictures of the first frame decode on a thread of their own meanwhile.
    std::vector<std::string> startPictures;
    if (!o.headless && !o.dataDir.empty()) {
        startPictures = ReadStartPictures(o.dataDir);
        std::vector<std::pair<std::string, std::string>> files;
        for (const std::string& name : startPictures)
            if (auto file = Resources::ContentPath(name)) files.emplace_back(name, *file);
        PictureLoader::Get().SetCacheFolder(o.dataDir + "/picture-cache");
        PictureLoader::Get().Want(files);
    }
    store.SetUnsavedHook([&unsaved](const std::string& what) { unsaved = what; });
    // In the dump only when something is wrong, so that a replay's dump (in memory) matches
    // its recorded run's.
    if (!store.notice().empty())
        StateDump::SetSection("store", [access = AccessName(store.access()), notice = store.notice()] {
            Value v = Value::MakeObject();
            v["access"] = access;
            v["notice"] = notice;
            return v;
        });
    RegisterGameComponents();
    if (!o.replay.empty())
        for (auto& [k, v] : player.header().prefs) {
            if (auto* i = std::get_if<int32_t>(&v))
                engine.store().SetInt(k, *i);
            else if (auto* f = std::get_if<float>(&v))
                engine.store().SetFloat(k, *f);
            else
                engine.store().SetString(k, std::get<std::string>(v));
        }
    // The window opens on a thread of its own while the sound and the scene get ready (a
    // software renderer takes a tenth of a second over it).
    std::optional<Window::Opening> opening;
    if (!o.headless) {
        RenderOptions ro;
        // A replay in a window runs as fast as it can draw (the frame-rate benchmark), in a
        // window of its own size: its store is the recording's.
        if (!o.replay.empty()) ro.vsync = false;
        if (o.replay.empty()) RecallWindow(ro);
        opening.emplace(ro);
    }
    std::string layers = engine.contentDir() + "/layers.json";
    if (std::filesystem::exists(layers) && !Layers::LoadFile(layers, err)) {
        Log::Error(err);
        co_return 1;
    }
    SystemsOptions so;
    so.ads.fillRate = o.adFillRate;
    so.ads.rewardedAvailable = o.rewardedAvailable;
    so.ads.rewardedLoadSeconds = o.rewardedLoadSeconds;
    AddStandardSystems(engine, so);
    Scenario scenario;
    if (!o.script.empty() && !scenario.Load(o.script, err)) co_return Refuse(err);

    // --commit-log: before each frame's commit, the changes it will make durable; after it,
    // that it did. A kill test rebuilds from this what the store must hold.
    if (!o.commitLog.empty() && !trace.Open(o.commitLog, engine, err)) co_return Refuse(err);

    ReplayRecorder recorder;
    if (!o.record.empty()) {
        ReplayHeader h;
        h.seed = o.seed;
        h.dt = o.dt;
        h.scene = o.scene;
        h.level = o.level;
        h.autopilot = o.autopilot;
        h.prefs = engine.store().All();
        if (!recorder.Start(o.record, h, err)) co_return Refuse(err);
    }

    if (o.level > 0) {
        PlayerPrefs::SetInt(GameConstants::_selectedLevel, o.level);
        PlayerPrefs::SetInt("Restart", 0);
    }
    std::string scene = SceneToOpen(o, engine.scenes());
    if (scene.empty()) co_return Refuse("--scene " + o.scene + ": no scene with that index");
    if (!engine.scenes().LoadNow(scene, &err)) {
        std::cerr << "stuntlane: " << (err.empty() ? "scene \"" + scene + "\" could not be loaded" : err)
                  << "\n";
        co_return 1;
    }

    // The scene is awake, and the window it is drawn in takes over here.
    RenderSystem* render = nullptr;
    if (opening) {
        std::unique_ptr<Window> window = opening->Finish(err);
        auto r = window ? RenderSystem::Create(std::move(window), err) : nullptr;
        if (!r) {
            std::cerr << "stuntlane: " << err << "\n";
            co_return 1;
        }
        render = r.get();
        engine.AddSystem(std::move(r));
        if (o.replay.empty())
            engine.AddFrameObserver([render] {
                RememberWindow(render->window());
                return true;
            });
        if (!o.dataDir.empty())
            engine.AddFrameObserver([render, dir = o.dataDir, last = std::move(startPictures)] {
                const std::vector<std::string>& shown = render->firstFramePictures();
                if (shown.empty()) return true;
                if (shown != last) WriteStartPictures(dir, shown);
                return false;
            });
        StateDump::SetSection("render", [render] {
            const RenderStats& st = render->stats();
            Value v = Value::MakeObject();
            v["drawCalls"] = double(st.drawCalls);
            v["framesDrawn"] = double(st.framesDrawn);
            v["framesSkipped"] = double(st.framesSkipped);
            v["framesRedrawnInPart"] = double(st.framesRedrawnInPart);
            v["screensRedrawn"] = st.pixelsRedrawn;
            v["prepareMsTotal"] = st.prepareMsTotal;
            v["submitMsTotal"] = st.submitMsTotal;
            v["cpuMsTotal"] = st.cpuMsTotal;
            return v;
        });
    }

    if (store.access() == StoreAccess::ReadOnly)
        ShowStoreNotice("Progress will not be saved: the game's data folder cannot be written");
    else if (!store.notice().empty())
        ShowStoreNotice("Progress will not be saved: the game's data folder cannot be used");

    // It rides whichever bike the scene has, a respawned one too.
    if (o.autopilot) EnableAutopilot();
    if (o.humanRider >= 0) EnableHumanRider(o.humanRider, o.riderContinues);

    // Without a limit a scripted run ends a second after its last action, a bare headless run
    // after ten minutes of game time (so tools never hang), a window when it is closed.
    double lastAction = scenario.actions().empty() ? 0 : scenario.actions().back().time;
    double limit = o.seconds > 0                   ? o.seconds
                   : !o.script.empty()             ? lastAction + 1.0
                   : (o.frames > 0 || !o.headless) ? 0
                                                   : 600.0;
    while (!engine.quitRequested()) {
        if (o.frames > 0 && engine.frame() >= o.frames) break;
        if (limit > 0 && Time::realtimeSinceStartupAsDouble >= limit - 1e-9) break;
        if (!scenario.RunDue(Time::realtimeSinceStartupAsDouble)) break;
        double dt = !o.replay.empty() ? player.BeforeFrame() : render ? render->WaitForNextFrame() : o.dt;
        recorder.BeforeFrame(dt);
        engine.Step(dt);
        co_await FrameLoop::NextFrame();
    }
    recorder.Finish(engine.frame());
    if (render && !o.screenshot.empty() && !render->TakeScreenshot(o.screenshot, err)) {
        std::cerr << "stuntlane: " << err << "\n";
        co_return 1;
    }
    if (!o.dumpState.empty() && !StateDump::WriteFile(o.dumpState, err)) {
        std::cerr << "stuntlane: " << err << "\n";
        co_return 1;
    }
    co_return 0;
}

// The whole run as one frame loop (see FrameLoop): set-up, one engine step a frame, the end.
FrameLoop PlayGame(GameOptions options) {
    // Both outlive the engine: closing it commits what is still pending, and that commit is
    // traced too, and may fail.
    CommitTrace trace;
    std::string unsaved;
    FrameLoop play = Play(std::move(options), trace, unsaved);
    while (play.Resume()) co_await FrameLoop::NextFrame();
    int rc = play.exitCode();
    if (!unsaved.empty()) {
        std::cerr << "stuntlane: progress not saved: " << unsaved << "\n";
        if (rc == 0) rc = 1;
    }
    co_return rc;
}

}  // namespace

int RunGame(const GameOptions& options) {
    return RunFrameLoop(PlayGame(options));
}

int RunAnalytics(const std::string& dataDir) {
    return RunAnalyticsCommand(dataDir, std::cout);
}

}  // namespace sl
