// The command line: play in a window or headless, scenario scripts, state dumps, and the
// tool subcommands that work on the same store.
#include <CLI/CLI.hpp>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "GameApp.h"
#include "platform/core/Log.h"
#include "platform/store/SettingsStore.h"

namespace {

std::string DefaultDataDir() {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/stuntlane";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/stuntlane";
    return ".stuntlane";
}

int PrefsCommand(const std::vector<std::string>& args, const std::string& dataDir) {
    using sl::SettingsStore;
    auto usage = [] {
        std::cerr << "usage: stuntlane prefs list | get KEY | set KEY int|float|string VALUE | delete KEY [--data DIR]\n";
        return 2;
    };
    if (args.empty()) return usage();
    sl::Log::SetEcho(true);
    SettingsStore store;
    if (!store.Open(dataDir)) {
        std::cerr << "stuntlane prefs: the store in " << dataDir << " cannot be opened\n";
        return 1;
    }
    const std::string& verb = args[0];
    auto show = [](const sl::StoreValue& v) -> std::string {
        if (auto* i = std::get_if<int32_t>(&v)) return "int " + std::to_string(*i);
        if (auto* f = std::get_if<float>(&v)) return fmt::format("float {}", *f);
        return "string " + std::get<std::string>(v);
    };
    if (verb == "list" && args.size() == 1) {
        for (auto& [k, v] : store.All()) std::cout << k << " = " << show(v) << "\n";
        return 0;
    }
    if (verb == "get" && args.size() == 2) {
        auto v = store.Get(args[1]);
        if (!v) {
            std::cerr << "no key \"" << args[1] << "\"\n";
            return 1;
        }
        std::cout << show(*v) << "\n";
        return 0;
    }
    if (verb == "delete" && args.size() == 2) {
        store.DeleteKey(args[1]);
        store.Close();
        return 0;
    }
    if (verb == "set" && args.size() == 4) {
        const std::string &key = args[1], &type = args[2], &value = args[3];
        const char* b = value.data();
        const char* e = b + value.size();
        if (type == "int") {
            int32_t i = 0;
            auto r = std::from_chars(b, e, i);
            if (r.ec != std::errc() || r.ptr != e) {
                std::cerr << "\"" << value << "\" is not a 32-bit integer\n";
                return 2;
            }
            store.SetInt(key, i);
        } else if (type == "float") {
            float f = 0;
            auto r = std::from_chars(b, e, f);
            if (r.ec != std::errc() || r.ptr != e || !std::isfinite(f)) {
                std::cerr << "\"" << value << "\" is not a finite number\n";
                return 2;
            }
            store.SetFloat(key, f);
        } else if (type == "string") {
            store.SetString(key, value);
        } else {
            return usage();
        }
        store.Close();
        return 0;
    }
    return usage();
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Stuntlane: a side-on motorbike stunt game"};
    app.set_help_flag("-h,--help", "Show this help");
    sl::GameOptions o;
    std::string dataDir = DefaultDataDir();
    app.add_flag("--headless", o.headless, "Run without a window or sound device, on a fixed frame time");
    app.add_option("--data", dataDir, "Folder of the settings store")->capture_default_str();
    app.add_option("--content", o.contentDir, "Folder of the game's content");
    app.add_option("--frames", o.frames, "Stop after N frames")->check(CLI::PositiveNumber);
    app.add_option("--seconds", o.seconds, "Stop after S seconds of real (headless: frame) time")->check(CLI::PositiveNumber);
    app.add_option("--dt", o.dt, "Headless frame time in seconds")->check(CLI::Range(0.0001, 1.0));
    app.add_option("--seed", o.seed, "Seed of the random source");
    app.add_option("--scene", o.scene, "Open this scene (name or index) instead of the menu");
    app.add_option("--level", o.level, "Select level N and open the gameplay scene")->check(CLI::Range(1, 99));
    app.add_flag("--autopilot", o.autopilot, "Let the autopilot ride");
    std::string rider;
    int riderVariant = 0;
    app.add_option("--rider", rider, "Who rides: autopilot, or human (a rider with a person's reactions)")
        ->check(CLI::IsMember({"autopilot", "human"}));
    app.add_option("--rider-variant", riderVariant, "The human-like rider's variant (a seed)")
        ->check(CLI::NonNegativeNumber);
    app.add_option("--script", o.script, "Scenario script to play");
    app.add_option("--dump-state", o.dumpState, "Write a state dump here at the end");
    app.add_option("--screenshot", o.screenshot, "Write a screenshot here at the end (window only)");
    app.add_option("--record", o.record, "Record the run's input to FILE");
    app.add_option("--replay", o.replay, "Replay the input recorded in FILE");
    app.add_flag("--quiet", o.quiet, "Do not echo the log to stderr");
    app.add_option("--commit-log", o.commitLog, "Trace each frame's store commit to FILE (kill tests)");
    float fill = -1, loadTime = -1;
    std::string rewarded;
    app.add_option("--ad-fill-rate", fill, "Ad stand-in: share of ad requests filled, 0..1")->check(CLI::Range(0.0, 1.0));
    app.add_option("--rewarded-available", rewarded, "Ad stand-in: whether rewarded videos can be had")
        ->check(CLI::IsMember({"true", "false"}));
    app.add_option("--rewarded-load-time", loadTime, "Ad stand-in: seconds a rewarded video takes to load")
        ->check(CLI::Range(0.0, 600.0));

    std::vector<std::string> subArgs;
    auto* prefs = app.add_subcommand("prefs", "Read or change the settings store: list | get KEY | set KEY TYPE VALUE | delete KEY");
    prefs->add_option("args", subArgs, "The operation and its arguments");
    prefs->add_option("--data", dataDir, "Folder of the settings store");
    prefs->allow_extras(false);
    auto* analytics = app.add_subcommand("analytics", "List the analytics events recorded");
    analytics->add_option("--data", dataDir, "Folder of the settings store");

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        app.exit(e);
        return 2;
    }
    if (*prefs) return PrefsCommand(subArgs, dataDir);
    if (*analytics) return sl::RunAnalytics(dataDir);
    o.dataDir = dataDir;
    if (rider == "autopilot") o.autopilot = true;
    if (rider == "human") o.humanRider = riderVariant;
    if (fill >= 0) o.adFillRate = fill;
    if (loadTime >= 0) o.rewardedLoadSeconds = loadTime;
    if (!rewarded.empty()) o.rewardedAvailable = rewarded == "true";
    return sl::RunGame(o);
}
