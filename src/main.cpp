// The command line: play in a window or headless, scenario scripts, state dumps, and the
// tool subcommands that work on the same store.
#include <fmt/core.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

#include "GameApp.h"
#include "platform/core/Log.h"
#include "platform/store/ProgressFile.h"
#include "platform/store/SettingsStore.h"
#include "state/GameConstants.h"
#include "state/ProgressImport.h"
#include "state/StoredKeys.h"

#ifndef SL_VERSION
#define SL_VERSION "dev"  // builds outside CMake's main project (the browser build)
#endif

namespace {

// Number options are checked as text, before CLI11 converts them: a range check alone lets
// NaN through (every comparison with it is false), and a conversion past the type's range
// either wraps silently or fails with a message that names no reason.
std::string FiniteNumber(const std::string& s, double& out) {
    const char* e = s.data() + s.size();
    // from_chars skips no leading spaces, takes no plus sign and ignores the locale, so "0.5"
    // reads the same on every machine.
    auto r = std::from_chars(s.data(), e, out);
    // The range error is told first: "1e999" is a well-formed number, and calling it no number
    // would mislead.
    if (r.ec == std::errc::result_out_of_range) return "\"" + s + "\" is out of range";
    // The end pointer catches trailing text: "12abc" converts as 12 and stops at the a. An empty
    // string fails with an error code.
    if (r.ec != std::errc() || r.ptr != e) return "\"" + s + "\" is not a number";
    // from_chars accepts "inf" and "nan" as numbers, so they get this far and have to be turned
    // away here.
    if (!std::isfinite(out)) return "\"" + s + "\" is not a finite number";
    return {};
}

// A finite number from lo to hi.
CLI::Validator NumberIn(double lo, double hi) {
    std::string desc = fmt::format("a number from {} to {}", lo, hi);
    // CLI11 takes an empty result as a pass and any other text as the error to show. The bounds
    // and the description are captured by value, because the validator is used after this function
    // has returned.
    return CLI::Validator(
        [lo, hi, desc](std::string& s) -> std::string {
            double d = 0;
            if (std::string why = FiniteNumber(s, d); !why.empty()) return why;
            // Both ends belong to the range: with 0 to 1, "0" and "1" pass and "1.01" does not.
            if (d < lo || d > hi) return s + " is not " + desc;
            return {};
        },
        desc);
}

// Accepts any finite number above zero, with no upper limit; zero itself is refused.
const CLI::Validator kPositive(
    [](std::string& s) -> std::string {
        double d = 0;
        if (std::string why = FiniteNumber(s, d); !why.empty()) return why;
        return d > 0 ? "" : s + " is not a positive number";
    },
    "a positive number");

// A whole number from lo to hi (by default the largest unsigned 64-bit value), in decimal.
CLI::Validator Whole64(uint64_t lo, uint64_t hi = UINT64_MAX) {
    std::string desc = fmt::format("a whole number from {} to {}", lo, hi);
    return CLI::Validator(
        [lo, hi, desc](std::string& s) -> std::string {
            uint64_t v = 0;
            const char* e = s.data() + s.size();
            auto r = std::from_chars(s.data(), e, v);
            // A number can be too large in two ways: past 64 bits, where the conversion fails, or
            // past `hi`, where it succeeds. With hi 99, "100" takes the second way, and both get
            // the same message.
            if (r.ec == std::errc::result_out_of_range || (r.ec == std::errc() && r.ptr == e && v > hi))
                return "\"" + s + "\" is too large: " + desc;
            // What is left is text, a fraction, a sign or a number under `lo`. An unsigned
            // conversion takes no minus, so "-1" ends here and does not wrap round to a huge
            // value; "1.5" stops at the point.
            if (r.ec != std::errc() || r.ptr != e || v < lo) return "\"" + s + "\" is not " + desc;
            return {};
        },
        desc);
}

// Refuses only an empty name, as from an unset shell variable in --data "$DIR". Whether the folder
// exists is not looked at here.
const CLI::Validator kFolderName(
    [](std::string& s) -> std::string { return s.empty() ? "an empty folder name" : ""; }, "a folder");

// Picks the store's folder from the environment: the XDG data folder first, then its usual place
// under the home folder, then a hidden folder in the current directory. A variable that is set but
// empty counts as not set; otherwise the path would start at the file system's root.
std::string DefaultDataDir() {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/stuntlane";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/stuntlane";
    return ".stuntlane";
}

// A key or a text that could be misread in a listing line is printed as a JSON string: one
// with a control character (a newline would start what reads as another key), an empty key,
// one that starts with a quote, has spaces at either end or holds the " = " separator. Every
// other key and text prints as it stands, as tools that read the listing expect.
bool NeedsQuotes(std::string_view s, bool key) {
    // The cast matters where char is signed: the bytes of UTF-8 letters would be negative there,
    // fall below 0x20 and be taken for control characters.
    for (char c : s)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return true;
    if (!s.empty() && s.front() == '"') return true;
    // The remaining rules are for keys alone. A text comes last on its line, after the separator,
    // so spaces or another " = " inside it cannot be mistaken for the end of the key.
    if (!key) return false;
    // The empty test has to come first, since front and back may not be called on an empty view.
    return s.empty() || s.front() == ' ' || s.back() == ' ' || s.find(" = ") != std::string_view::npos;
}

// Writes the text as a JSON string: short escapes for the quote, the backslash and the common
// control characters, a four-digit code for the other control characters. Bytes from 0x80 up pass
// through, so UTF-8 stays readable.
std::string Quoted(std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                // An escape byte, 0x1b, comes out as a backslash followed by u001b.
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
                    out += fmt::format("\\u{:04x}", int(static_cast<unsigned char>(c)));
                else
                    out += c;
        }
    }
    return out + "\"";
}

// A backslash alone does not call for quotes, so a\b prints as it stands; it is doubled only in a
// text that is quoted for another reason. A reader can tell the two forms apart by the first
// character, because a text that itself starts with a quote is always quoted.
std::string Listed(std::string_view s, bool key) {
    return NeedsQuotes(s, key) ? Quoted(s) : std::string(s);
}

// The switches of import and restore. ReplaceProgress tests `dryRun` before `yes`, so with both
// given nothing is changed.
struct ProgressFlags {
    bool dryRun = false;
    bool yes = false;
};

// Replaces the store of `dataDir` with `values` once the player agrees: the changes one a
// line, then the previous store kept beside it as "settings.db.backup-<time>", then every
// value in one transaction. Shared by import and restore.
int ReplaceProgress(const std::map<std::string, sl::StoreValue>& values, const std::string& dataDir,
                    const ProgressFlags& flags, const std::string& from) {
    const char* who = "stuntlane progress: ";
    sl::SettingsStore store;
    std::string unsaved;
    // Write failures arrive through this hook and not as a return value. An empty `unsaved` after
    // Close means that none was reported; a later message replaces an earlier one.
    store.SetUnsavedHook([&unsaved](const std::string& what) { unsaved = what; });
    // A dry run only reads, so it may look while the game runs; a change may not: the game
    // would write its own values back over the imported ones.
    bool opened = flags.dryRun ? store.OpenForReading(dataDir) : store.Open(dataDir);
    // A store can open and still not be writable, so a change needs both tests, while a dry run is
    // content with an open store.
    if (!opened || (!flags.dryRun && store.access() != sl::StoreAccess::Writable)) {
        std::cerr << who
                  << (store.notice().empty() ? "the store in " + dataDir + " cannot be opened"
                                             : store.notice())
                  << "; nothing was changed\n";
        return 1;
    }
    // The comparison comes before the question and the backup, so importing the same progress
    // twice asks nothing and leaves no second backup behind.
    std::vector<std::string> changes = sl::ProgressChanges(store.All(), values);
    if (changes.empty()) {
        std::cout << "nothing to change: " << dataDir << " already holds this progress\n";
        return 0;
    }
    for (const std::string& line : changes) std::cout << line << "\n";
    if (flags.dryRun) {
        std::cout << changes.size() << " change(s) from " << from << "; nothing was changed (--dry-run)\n";
        return 0;
    }
    // The prompt ends without a newline and needs the flush to be seen before the wait. Only y, Y
    // and yes agree; at the end of the input, as in a script with no stdin, the answer stays empty
    // and counts as a no.
    if (!flags.yes) {
        std::cout << "Replace the progress in " << dataDir << " with these " << changes.size()
                  << " change(s)? [y/N] " << std::flush;
        std::string answer;
        std::getline(std::cin, answer);
        if (answer != "y" && answer != "Y" && answer != "yes") {
            std::cerr << who << "not confirmed; nothing was changed\n";
            return 1;
        }
    }
    std::string backup, why;
    // On success `backup` names the kept store for the closing message; on failure `why` holds the
    // reason.
    if (!sl::ReplaceWithBackup(store, values, backup, why)) {
        std::cerr << who << why << "; nothing was changed\n";
        return 1;
    }
    // The store is closed before `unsaved` is looked at, so that a failure reported during the
    // close still ends in exit code 1 and not in the success line.
    store.Close();
    if (!unsaved.empty()) {
        std::cerr << who << "not saved: " << unsaved << "\n";
        return 1;
    }
    std::cout << changes.size() << " change(s) made from " << from << "; the previous store is kept in "
              << backup << "\n";
    return 0;
}

// progress export FILE | import FILE | restore BACKUP.
int ProgressCommand(const std::vector<std::string>& args, const std::string& dataDir,
                    const ProgressFlags& flags) {
    const char* who = "stuntlane progress: ";
    // Exit codes follow one scheme here and in PrefsCommand: 2 for a wrong command line, 1 for
    // work that failed or was declined, 0 for done. The option parser takes any number of words,
    // so the count is checked here, before args[0] and args[1] are used.
    if (args.size() != 2 || (args[0] != "export" && args[0] != "import" && args[0] != "restore")) {
        std::cerr << "usage: stuntlane progress export FILE | import FILE | restore BACKUP [--data DIR] "
                     "[--dry-run] [--yes]\n";
        return 2;
    }
    sl::Log::SetEcho(true);
    const std::string& file = args[1];
    if (args[0] == "import") {
        // Binary mode hands the checker the file's bytes unchanged, with no newline translation.
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        // `in` is in a failed state when the file could not be opened. An empty file sets the fail
        // bit of `text` only, so it passes this test and is judged by CheckProgress as an empty
        // text.
        if (!in) {
            std::cerr << who << "cannot read " << file << " (" << std::strerror(errno)
                      << "); nothing was changed\n";
            return 1;
        }
        // The whole file is checked before the store is opened, so a refused file never gets as
        // far as the store.
        sl::ProgressImport read = sl::CheckProgress(text.str());
        if (!read.ok) {
            std::cerr << who << file << " " << read.refusal << "; nothing was changed"
                      << (read.problems.empty() ? "" : ":") << "\n";
            for (const std::string& p : read.problems) std::cerr << "  " << p << "\n";
            return 1;
        }
        // Skipped entries are reported but do not stop the import; problems, above, do.
        for (const std::string& line : read.skipped) std::cout << line << "\n";
        return ReplaceProgress(read.values, dataDir, flags, file);
    }
    if (args[0] == "restore") {
        std::map<std::string, sl::StoreValue> values;
        std::string why;
        // A backup is read into the same map that an import yields and then takes the same road:
        // changes listed, question asked, and the store it replaces backed up in its turn. A
        // restore can therefore itself be undone by a restore.
        if (!sl::SettingsStore::ReadFile(file, values, why)) {
            std::cerr << who << "cannot read the store backup " << file << " (" << why
                      << "); nothing was changed\n";
            return 1;
        }
        return ReplaceProgress(values, dataDir, flags, file);
    }
    sl::SettingsStore store;
    // An export only reads, so read access is enough and it asks for no more.
    if (!store.OpenForReading(dataDir)) {
        std::cerr << who
                  << (store.notice().empty() ? "the store in " + dataDir + " cannot be opened"
                                             : store.notice())
                  << "\n";
        return 1;
    }
    std::string error;
    if (!sl::ExportProgress(store, file, error)) {
        std::cerr << who << error << "\n";
        return 1;
    }
    // What an import would refuse is written as it stands, and said now rather than then.
    for (const auto& [key, v] : store.All())
        if (const sl::StoredKey* known = sl::FindStoredKey(key))
            if (std::string why = sl::CheckStoredValue(*known, v); !why.empty())
                std::cerr << who << "warning: " << sl::ShowStoreKey(key) << " " << why
                          << "; an import of this file will refuse it until it is set right (prefs set)\n";
    // Warnings do not alter the exit code: the file has been written, so the export counts as
    // done.
    std::cout << store.All().size() << " values written to " << file << "\n";
    return 0;
}

// Runs one operation on the store: list and get open it for reading, set and delete for writing.
// The number of words is tested together with the verb, so "get" without a key, or with two, falls
// through to the usage text at the end.
int PrefsCommand(const std::vector<std::string>& args, const std::string& dataDir) {
    using sl::SettingsStore;
    // Returns the exit code as well as printing, so a caller can leave with a single return.
    auto usage = [] {
        std::cerr << "usage: stuntlane prefs list | get KEY | set KEY int|float|string VALUE | delete KEY "
                     "[--data DIR]\n";
        return 2;
    };
    // This has to come before args[0] is read.
    if (args.empty()) return usage();
    sl::Log::SetEcho(true);
    const std::string& verb = args[0];
    // Reading may go on while the game runs; a change may not: the game would write its own
    // values over it, or this over the game's.
    const bool reading = verb == "list" || verb == "get";
    SettingsStore store;
    std::string unsaved;
    // The text collected here decides the exit code in `save`.
    store.SetUnsavedHook([&unsaved](const std::string& what) { unsaved = what; });
    bool opened = reading ? store.OpenForReading(dataDir) : store.Open(dataDir);
    if (!opened || (!reading && store.access() != sl::StoreAccess::Writable)) {
        std::cerr << "stuntlane prefs: "
                  << (store.notice().empty() ? "the store in " + dataDir + " cannot be opened"
                                             : store.notice())
                  << (reading ? "" : "; nothing was changed") << "\n";
        return 1;
    }
    // Closes the store; a change it could not write is an error.
    auto save = [&] {
        // Closing first lets a failure that is reported during the close reach `unsaved` before it
        // is tested.
        store.Close();
        if (unsaved.empty()) return 0;
        std::cerr << "stuntlane prefs: not saved: " << unsaved << "\n";
        return 1;
    };
    // Puts the type word in front, the same word that `set` expects. A float prints in the
    // shortest form that reads back as the same float: 0.1 and not 0.100000001.
    auto show = [](const sl::StoreValue& v) -> std::string {
        if (auto* i = std::get_if<int32_t>(&v)) return "int " + std::to_string(*i);
        if (auto* f = std::get_if<float>(&v)) return fmt::format("float {}", *f);
        return "string " + std::get<std::string>(v);
    };
    if (verb == "list" && args.size() == 1) {
        for (auto& [k, v] : store.All()) {
            // Texts take a path of their own because only they can hold a newline or a leading
            // quote that would garble the listing. `get` prints its one value through `show`,
            // unquoted.
            auto* text = std::get_if<std::string>(&v);
            std::cout << Listed(k, true) << " = " << (text ? "string " + Listed(*text, false) : show(v))
                      << "\n";
        }
        return 0;
    }
    if (verb == "get" && args.size() == 2) {
        auto v = store.Get(args[1]);
        // The complaint goes to stderr and the exit code is 1, so a script that captures stdout
        // gets nothing and not an error text as the value.
        if (!v) {
            std::cerr << "no key \"" << args[1] << "\"\n";
            return 1;
        }
        std::cout << show(*v) << "\n";
        return 0;
    }
    if (verb == "delete" && args.size() == 2) {
        // The key is not looked up first; only a failed save makes this an error.
        store.DeleteKey(args[1]);
        return save();
    }
    if (verb == "set" && args.size() == 4) {
        const std::string &key = args[1], &type = args[2], &value = args[3];
        const char* b = value.data();
        const char* e = b + value.size();
        if (type == "int") {
            int32_t i = 0;
            auto r = std::from_chars(b, e, i);
            // Text after the number and values past 32 bits are both refused: "12x" stops early,
            // and "2147483648" is one more than the type holds. The store's setter is called only
            // after this test, so a bad value changes no key.
            if (r.ec != std::errc() || r.ptr != e) {
                std::cerr << "\"" << value << "\" is not a 32-bit integer\n";
                return 2;
            }
            store.SetInt(key, i);
        } else if (type == "float") {
            float f = 0;
            auto r = std::from_chars(b, e, f);
            // "1e39" is past a float's range and fails in the conversion; "inf" and "nan" convert,
            // and isfinite stops them.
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
        return save();
    }
    return usage();
}

}  // namespace

// Declares the options, parses the command line and then goes one of two ways: a subcommand runs
// and its result is the exit code, or the game runs with the collected options. Most options write
// straight into `o`; those that must tell "not given" from a value go through locals first and are
// copied at the end.
int main(int argc, char** argv) {
    CLI::App app{"Stuntlane: a side-on motorbike stunt game"};
    app.set_help_flag("-h,--help", "Show this help");
    app.set_version_flag("--version", std::string("stuntlane ") + SL_VERSION, "Show the version");
    sl::GameOptions o;
    // The default has to be in place before the option is declared, because capture_default_str
    // takes the value of that moment for the help text.
    std::string dataDir = DefaultDataDir();
    app.add_flag("--headless", o.headless, "Run without a window or sound device, on a fixed frame time");
    // The same variable is bound to --data here and in each subcommand, so the folder may be given
    // before or after the subcommand's name.
    app.add_option("--data", dataDir, "Folder of the settings store")
        ->capture_default_str()
        ->check(kFolderName);
    app.add_option("--content", o.contentDir, "Folder of the game's content");
    // Zero is refused: a run of no frames cannot be asked for.
    app.add_option("--frames", o.frames, "Stop after N frames")->check(Whole64(1));
    app.add_option("--seconds", o.seconds, "Stop after S seconds of real (headless: frame) time")
        ->check(kPositive);
    app.add_option("--dt", o.dt, "Headless frame time in seconds")->check(NumberIn(0.0001, 1.0));
    app.add_option("--seed", o.seed, "Seed of the random source")->check(Whole64(0));
    app.add_option("--scene", o.scene, "Open this scene (name or index) instead of the menu");
    app.add_option("--level", o.level, "Select level N and open the gameplay scene")
        ->check(CLI::Range(1, sl::GameConstants::maxLevel));
    app.add_flag("--autopilot", o.autopilot, "Let the autopilot ride");
    // Kept as text until after the parse; empty means that the option was not given.
    std::string rider;
    int riderVariant = 0;
    app.add_option("--rider", rider, "Who rides: autopilot, or human (a rider with a person's reactions)")
        ->check(CLI::IsMember({"autopilot", "human"}));
    // A variant is a seed of the rider's traits: any whole number an int holds.
    app.add_option("--rider-variant", riderVariant, "The human-like rider's variant (a seed)")
        ->check(Whole64(0, INT32_MAX));
    app.add_option("--rider-continues", o.riderContinues,
                   "Times the human-like rider goes back to the last checkpoint after a crash")
        ->check(Whole64(0, 99));
    app.add_option("--script", o.script, "Scenario script to play");
    app.add_option("--dump-state", o.dumpState, "Write a state dump here at the end");
    app.add_option("--screenshot", o.screenshot, "Write a screenshot here at the end (window only)");
    app.add_option("--record", o.record, "Record the run's input to FILE");
    app.add_option("--replay", o.replay, "Replay the input recorded in FILE");
    app.add_flag("--quiet", o.quiet, "Do not echo the log to stderr");
    app.add_option("--commit-log", o.commitLog, "Trace each frame's store commit to FILE (kill tests)");
    // Negative values mark "not given". The validators let nothing below 0 through, so a player
    // cannot type the marker by accident.
    float fill = -1, loadTime = -1;
    // Text and not a bool, because there are three cases: true, false and not given.
    std::string rewarded;
    app.add_option("--ad-fill-rate", fill, "Ad stand-in: share of ad requests filled, 0..1")
        ->check(NumberIn(0, 1));
    app.add_option("--rewarded-available", rewarded, "Ad stand-in: whether rewarded videos can be had")
        ->check(CLI::IsMember({"true", "false"}));
    app.add_option("--rewarded-load-time", loadTime, "Ad stand-in: seconds a rewarded video takes to load")
        ->check(NumberIn(0, 600));

    std::vector<std::string> subArgs;
    auto* prefs = app.add_subcommand(
        "prefs", "Read or change the settings store: list | get KEY | set KEY TYPE VALUE | delete KEY");
    // A name without dashes makes this positional: the words after the subcommand collect in the
    // vector in their order, and PrefsCommand sorts out their meaning.
    prefs->add_option("args", subArgs, "The operation and its arguments");
    prefs->add_option("--data", dataDir, "Folder of the settings store")->check(kFolderName);
    prefs->allow_extras(false);
    std::vector<std::string> progressArgs;
    ProgressFlags progressFlags;
    auto* progress =
        app.add_subcommand("progress", "Carry progress: export FILE | import FILE | restore BACKUP");
    progress->add_option("args", progressArgs, "The operation and its file");
    progress->add_option("--data", dataDir, "Folder of the settings store")->check(kFolderName);
    progress->add_flag("--dry-run", progressFlags.dryRun,
                       "Show what an import or restore would change, and stop");
    progress->add_flag("--yes", progressFlags.yes, "Make the changes without asking");
    auto* analytics = app.add_subcommand("analytics", "List the analytics events recorded");
    analytics->add_option("--data", dataDir, "Folder of the settings store")->check(kFolderName);

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        // CallForHelp is itself a kind of ParseError, so its handler has to stand first. app.exit
        // prints the help and returns 0.
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        // app.exit prints the message, but its own code is dropped in favour of 2, the code that
        // the subcommands use for a wrong command line.
        app.exit(e);
        return 2;
    }
    // An App converts to true when its subcommand was given. These three return before the game
    // options are completed, so options such as --seed have no effect on them.
    if (*prefs) return PrefsCommand(subArgs, dataDir);
    if (*progress) return ProgressCommand(progressArgs, dataDir, progressFlags);
    if (*analytics) return sl::RunAnalytics(dataDir);
    o.dataDir = dataDir;
    // This only ever switches the autopilot on, so --rider autopilot and --autopilot come to the
    // same, and neither undoes the other.
    if (rider == "autopilot") o.autopilot = true;
    // Variant 0 is a valid seed and the default. A variant given without --rider human is not
    // passed on.
    if (rider == "human") o.humanRider = riderVariant;
    // Zero is a real setting, a fill rate of nothing, so the test is "not negative" and not "above
    // zero". Without the option the default in GameOptions stands.
    if (fill >= 0) o.adFillRate = fill;
    if (loadTime >= 0) o.rewardedLoadSeconds = loadTime;
    if (!rewarded.empty()) o.rewardedAvailable = rewarded == "true";
    return sl::RunGame(o);
}
