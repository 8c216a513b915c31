// Links, application facts, vibration, the movie stand-in and the toast.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "TestSupport.h"
#include "platform/core/GameObject.h"
#include "platform/core/Value.h"
#include "platform/device/Application.h"
#include "platform/device/Handheld.h"
#include "platform/device/Toast.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"

namespace sl {
namespace {

// Settings and opened links are static and outlast an engine, so they are reset before each test,
// and the settings again after it, which drops what a test overrode.
struct DeviceTest : test::EngineFixture {
    DeviceTest() {
        Application::ReloadSettings();
        Application::ClearOpenedURLs();
    }
    ~DeviceTest() override { Application::ReloadSettings(); }
};

TEST_F(DeviceTest, LinkSchemesAcceptedAndRefused) {
    struct Case {
        const char* url;
        bool opens;
    };
    const Case cases[] = {
        {"https://example.com/store?id=com.stuntlane.game", true},
        {"http://example.com", true},
        {"HTTPS://EXAMPLE.COM/", true},
        {"mailto:support@example.com?subject=Issues%20With%3A%20Stuntlane&body=Hi", true},
        // Shell metacharacters are only characters here: the link is never seen by a shell.
        {"https://example.com/?q=a;b|c&d`id`$(touch%20/tmp/sl-pwned)'\"<>", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.com/file", false},
        {"market://details?id=com.stuntlane.game", false},
        {"xdg-open:https://example.com", false},
        {"", false},
        {"example.com", false},
        {"-https://example.com", false},
        {"https:", false},
        {"https:///etc/passwd", false},
        {"mailto:", false},
        {"https://example.com/a b", false},
        {"https://example.com/\nrm -rf ~", false},
        {"https://example.com/\x7f", false},
    };
    for (const Case& c : cases) {
        // Cleared for each link, so the two log checks speak of this link and not of an earlier
        // one.
        Log::Clear();
        EXPECT_EQ(Application::OpenURL(c.url), c.opens) << c.url;
        EXPECT_EQ(Log::Contains("refused"), !c.opens) << c.url;
        EXPECT_EQ(Log::Contains("headless: not opened"), c.opens) << c.url;
    }
    // A refused link must not be recorded either, so the list has to be as long as the number of
    // accepted rows.
    int opened = 0;
    for (const Case& c : cases) opened += c.opens;
    EXPECT_EQ(int(Application::OpenedURLs().size()), opened);
}

// Stands outside the fixture because it needs an engine that is not headless. The opener is a
// small script that records its argument count and first argument; the link carries shell commands
// that would create the marker file if a shell ever expanded it.
TEST(DeviceOpener, TheLinkReachesTheOpenerAsOneArgumentAndNothingRuns) {
    test::TempDir dir;
    std::string out = dir.file("args.txt"), marker = dir.file("pwned");
    std::string opener = dir.file("opener.sh");
    {
        // The inner scope closes the stream, so the script is complete on disk before it is made
        // executable and run.
        std::ofstream f(opener);
        // Writes to a temporary name and then renames it, so once the polled file exists, both of
        // its lines are there.
        f << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"" << out << ".tmp\"\nmv \"" << out << ".tmp\" \""
          << out << "\"\n";
    }
    chmod(opener.c_str(), 0755);
    EngineOptions o;
    o.headless = false;  // a desktop run: the opener really runs
    Engine engine(o);
    Log::SetEcho(false);
    AppSettings s = Application::settings();
    s.urlOpener = opener;
    Application::OverrideSettings(s);

    std::string url =
        "https://example.com/?a=1;touch%20" + marker + "&b=$(touch%20" + marker + ")|`touch " + "x`";
    // OpenURL refuses links with spaces, so they are removed; the shell characters that matter
    // here stay.
    url.erase(std::remove(url.begin(), url.end(), ' '), url.end());
    ASSERT_TRUE(Application::OpenURL(url));
    // The opener runs in a process of its own, so its output is polled for, at most 200 times 10
    // ms, or about two seconds.
    for (int i = 0; i < 200 && !std::filesystem::exists(out); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(out);
    std::string argc, argv1;
    std::getline(in, argc);
    std::getline(in, argv1);
    // One argument equal to the whole link shows that nothing split or expanded it on the way.
    EXPECT_EQ(argc, "1");
    EXPECT_EQ(argv1, url);
    EXPECT_FALSE(std::filesystem::exists(marker));
    Application::ReloadSettings();
    Log::SetEcho(true);
}

TEST_F(DeviceTest, ApplicationFactsComeFromAppJsonWithDefaults) {
    EXPECT_EQ(Application::identifier(), "com.stuntlane.game");
    EXPECT_EQ(Application::productName(), "Stuntlane");
    EXPECT_FALSE(Application::platform().empty());

    test::TempDir content;
    content.Write("config/app.json",
                  R"({"productName": "Other", "platform": "TestOS", "movieSeconds": 1.5})");
    EngineOptions o;
    o.contentDir = content.str();
    {
        // A second engine with its own content folder, alive only in this scope; the settings must
        // be reloaded by hand after it starts and again after it is gone.
        Engine other(o);
        Application::ReloadSettings();
        EXPECT_EQ(Application::productName(), "Other");
        EXPECT_EQ(Application::platform(), "TestOS");
        EXPECT_EQ(Application::identifier(), "com.stuntlane.game") << "absent entries keep their defaults";
        EXPECT_EQ(Application::settings().movieSeconds, 1.5f);

        // A file that does not parse must bring the defaults back, not leave "Other" from the load
        // before, and the log must name the file.
        content.Write("config/app.json", "{ not json");
        Log::Clear();
        Application::ReloadSettings();
        EXPECT_EQ(Application::productName(), "Stuntlane");
        EXPECT_TRUE(Log::Contains("config/app.json"));
    }
    Application::ReloadSettings();

    Application::Quit();
    // Quit only raises a request that the engine reports, so the test itself runs on.
    EXPECT_TRUE(engine.quitRequested());
}

TEST_F(DeviceTest, VibrateLogsAndCounts) {
    // The counter is static and may already be above zero, so only the difference is checked.
    int before = Handheld::vibrationCount();
    Handheld::Vibrate();
    EXPECT_EQ(Handheld::vibrationCount(), before + 1);
    EXPECT_TRUE(Log::Contains("Handheld.Vibrate"));
}

TEST_F(DeviceTest, MovieCardEndsAfterItsLengthOrAtATapUnlessHidden) {
    // Without the input system the injected touches below would not reach the movie card.
    engine.AddSystem(std::make_unique<InputSystem>());
    AppSettings s = Application::settings();
    s.movieSeconds = 0.5f;
    Application::OverrideSettings(s);

    ASSERT_TRUE(Handheld::PlayFullScreenMovie("splash-4.mp4", Color::black(),
                                              FullScreenMovieControlMode::CancelOnInput));
    EXPECT_TRUE(Handheld::isPlayingMovie());
    EXPECT_EQ(Handheld::movie().title, "Stuntlane");
    int frames = 0;
    // The limit of 1000 frames turns a movie that never ends into a failed check instead of a
    // hang.
    while (Handheld::isPlayingMovie() && frames < 1000) {
        engine.Step();
        ++frames;
    }
    // 0.5 s over 30 frames means the engine steps 1/60 s a frame.
    EXPECT_EQ(frames, 30) << "half a second of frames";

    struct Case {
        FullScreenMovieControlMode mode;
        bool tapEnds;
    };
    for (Case c :
         {Case{FullScreenMovieControlMode::CancelOnInput, true}, Case{FullScreenMovieControlMode::Full, true},
          Case{FullScreenMovieControlMode::Hidden, false}}) {
        // The tap is over after 5 frames, well before the movie's 30, so a card gone by then was
        // ended by the tap. The 40 further frames bring the total to 45, which ends the Hidden one
        // by its length.
        Handheld::PlayFullScreenMovie("splash-4.mp4", Color::black(), c.mode);
        engine.StepFrames(3);
        Input::InjectTouch(0, {100, 100}, true);
        engine.Step();
        // Press and release get a frame each, so the engine sees both halves of the tap.
        Input::InjectTouch(0, {100, 100}, false);
        engine.Step();
        EXPECT_EQ(Handheld::isPlayingMovie(), !c.tapEnds) << int(c.mode);
        engine.StepFrames(40);
        EXPECT_FALSE(Handheld::isPlayingMovie());
    }
    EXPECT_EQ(GameObject::Find("FullScreenMovie"), nullptr) << "the card's object goes with it";

    s.movieSeconds = 0;
    Application::OverrideSettings(s);
    Handheld::PlayFullScreenMovie("splash-4.mp4");
    EXPECT_FALSE(Handheld::isPlayingMovie()) << "no length: over at once";
}

TEST_F(DeviceTest, ToastShowsForTwoSecondsInTheLogAndTheDump) {
    Toast::Show("No Video is Availble, Please Try Later.");
    EXPECT_TRUE(Log::Contains("Toast: No Video is Availble, Please Try Later."));
    engine.Step();
    GameObject* go = GameObject::Find("Toast");
    ASSERT_NE(go, nullptr);
    Value dump;
    // Every component of the toast's object writes into the same value, so the test need not know
    // which one holds the text.
    for (auto& c : go->components()) c->DumpState(dump);
    EXPECT_EQ(dump["text"], Value("No Video is Availble, Please Try Later."));
    EXPECT_EQ(dump["visible"], Value(true));

    engine.StepSeconds(1.0);
    Toast::Show("newer");
    // By now 2.5 s have passed since the first toast but only 1.5 s since the second, so it would
    // be hidden if the old time still counted. The next 0.6 s make 2.1 s and end it.
    engine.StepSeconds(1.5);
    EXPECT_TRUE(Toast::visible()) << "a newer toast starts its own two seconds";
    EXPECT_EQ(Toast::text(), "newer");
    engine.StepSeconds(0.6);
    EXPECT_FALSE(Toast::visible());
}

}  // namespace
}  // namespace sl
