// The engine commits each frame's writes at the end of that frame: a game killed at any
// moment keeps every write of the frames it completed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

#include "TestSupport.h"
#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"

namespace sl {
namespace {

struct Earner : Behaviour {
    void Update() override {
        // Read-modify-write of several keys, as the game's counters do.
        PlayerPrefs::SetInt("coins", PlayerPrefs::GetInt("coins") + 10);
        PlayerPrefs::SetInt("frame", Time::frameCount);
        PlayerPrefs::SetFloat("TimeSpent", PlayerPrefs::GetFloat("TimeSpent") + 0.5f);
    }
};

TEST(CoreEngineStore, KilledMidGameKeepsCompletedFrames) {
    test::TempDir dir;
    std::mt19937 rng(7);
    for (int round = 0; round < 12; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            Log::SetEcho(false);
            EngineOptions o;
            o.dataDir = dir.str();
            Engine e(o);
            GameObject::Create("earner")->AddComponent<Earner>();
            for (;;) {
                e.Step();
                int f = PlayerPrefs::GetInt("frame");
                if (write(fds[1], &f, sizeof f) != sizeof f) _exit(1);
            }
        }
        close(fds[1]);
        usleep(useconds_t(2000 + rng() % 40000));
        kill(pid, SIGKILL);
        int reported = 0, f;
        while (read(fds[0], &f, sizeof f) == sizeof f) reported = f;
        close(fds[0]);
        waitpid(pid, nullptr, 0);

        SettingsStore s;
        ASSERT_TRUE(s.Open(dir.str()));
        int stored = s.GetInt("frame");
        EXPECT_GE(stored, reported) << "round " << round << ": a completed frame's write was lost";
        // Every frame adds 10 coins and 0.5 s together; each run restarts its frame count.
        EXPECT_EQ(s.GetInt("coins") % 10, 0);
        EXPECT_FLOAT_EQ(s.GetFloat("TimeSpent") * 20.0f, float(s.GetInt("coins")))
            << "keys of one frame commit together";
        s.Close();
    }
}

}  // namespace
}  // namespace sl
