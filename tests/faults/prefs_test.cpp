// gui.json where saving fails: a full disk, a read-only one, and a save cut short by SIGKILL. The file is
// always either the old one or the new one, never empty or partial, and the application carries on from
// what it has in memory.
#include "faults/trace.h"
#include "gui/prefs/prefs.h"
#include "store/store.h"
#include "support/sim_process.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>

namespace korvane::faulttest {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using gui::prefs::Prefs;

// A small file system of its own (tmpfs), so it can be filled up or made read-only; root only.
class Disk {
public:
    static std::string CannotMount() {
        return ::geteuid() == 0 ? std::string() : "mounting a small file system needs root; this runs as uid " +
                                                      std::to_string(::geteuid());
    }
    Disk() {
        char tmpl[] = "/tmp/korvane-disk-XXXXXX";
        if (!::mkdtemp(tmpl)) return;
        dir_ = tmpl;
        if (::mount("tmpfs", tmpl, "tmpfs", 0, "size=64k,mode=0700") != 0) err_ = std::strerror(errno);
    }
    ~Disk() {
        if (err_.empty()) ::umount2(dir_.c_str(), MNT_DETACH);
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    const std::string& Error() const { return err_; }
    const std::string& Dir() const { return dir_; }
    // Writes a file until no space is left.
    void Fill() {
        int fd = ::open((dir_ + "/filler").c_str(), O_WRONLY | O_CREAT, 0600);
        std::string block(4096, 'x');
        while (::write(fd, block.data(), block.size()) > 0) {
        }
        ::close(fd);
    }
    bool ReadOnly() { return ::mount(nullptr, dir_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0; }

private:
    std::string dir_, err_;
};

// What an earlier run left: seen onboarding, and a catalogue of another account.
const std::string kOld = R"({
  "seen_onboarding": true,
  "locations": [
    {
      "country_code": "DE",
      "name": "Germany"
    }
  ],
  "locations_at": "2026-01-01T00:00:00Z",
  "account_id": "acc_old"
})";

std::vector<std::string> leftovers(const std::string& dir) {
    std::vector<std::string> tmp;
    for (const auto& e : fs::directory_iterator(dir)) {
        if (e.path().filename().string().starts_with(".tmp-")) tmp.push_back(e.path().filename());
    }
    return tmp;
}

// The controller saves the fetched catalogue (and the cleared cache of the other account) and fails each
// time; it still shows the catalogue and connects, and the file keeps its old content.
TEST(PrefsFaults, FullOrReadOnlyDisk) {
    if (auto why = Disk::CannotMount(); !why.empty()) GTEST_SKIP() << why;
    for (bool full : {true, false}) {
        SCOPED_TRACE(full ? "full" : "read-only");
        Disk disk;
        ASSERT_EQ(disk.Error(), "");
        const std::string prefs = disk.Dir() + "/gui.json";
        ASSERT_FALSE(store::WriteFile(prefs, kOld, 0600));
        if (full) {
            disk.Fill();
            EXPECT_TRUE(store::WriteFile(prefs, "{}", 0600)) << "the disk is not full";
        } else {
            ASSERT_TRUE(disk.ReadOnly()) << std::strerror(errno);
        }
        auto sim = testsupport::SimProcess::Start({"--signed-in"});
        ASSERT_TRUE(sim) << sim.error().Text();
        Trace trace({"--endpoint", (*sim)->Endpoint(), "--prefs", prefs});
        EXPECT_NE(trace.WaitLine({"route=home link=live", "locations=41"}), "") << trace.Output();
        trace.Send("connect");
        EXPECT_NE(trace.WaitLine({"state=connected", "busy=false", "error=\"\""}), "") << trace.Output();
        EXPECT_EQ(trace.Quit(), 0) << trace.Output();
        EXPECT_EQ(*store::ReadFile(prefs), kOld);
        EXPECT_EQ(leftovers(disk.Dir()), std::vector<std::string>{});
    }
}

// Two complete files, far apart in size, saved one after the other by a process that is killed at a random
// moment, again and again: what is on disk is always one of them.
TEST(PrefsFaults, SaveKilledPartWay) {
    char tmpl[] = "/tmp/korvane-kill-XXXXXX";
    ASSERT_TRUE(::mkdtemp(tmpl));
    const std::string dir = tmpl, path = dir + "/gui.json";
    Prefs small, large;
    small.SeenOnboarding = true;
    for (int i = 0; i < 2000; ++i) large.Locations.push_back({"DE", "Germany " + std::to_string(i)});
    large.AccountID = "acc_large";
    ASSERT_FALSE(gui::prefs::SaveTo(small, path));
    const std::string smallText = *store::ReadFile(path);
    ASSERT_FALSE(gui::prefs::SaveTo(large, path));
    const std::string largeText = *store::ReadFile(path);

    std::mt19937 rng(7);
    for (int round = 0; round < 40; ++round) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (;;) {
                (void)gui::prefs::SaveTo(large, path);
                (void)gui::prefs::SaveTo(small, path);
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(500, 20000)(rng)));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        auto text = store::ReadFile(path);
        ASSERT_TRUE(text) << text.error().Text();
        ASSERT_TRUE(*text == smallText || *text == largeText) << "round " << round << ": " << text->size() << " bytes";
    }
    fs::remove_all(dir);
}

// The same through the controller: killed around the saves that follow the first catalogue (the old
// account's cache cleared, then the new catalogue), the file is always a whole one of them, and reads back.
TEST(PrefsFaults, ControllerKilledWhileSaving) {
    auto sim = testsupport::SimProcess::Start({"--signed-in"});
    ASSERT_TRUE(sim) << sim.error().Text();
    const std::string prefs = (*sim)->Root() + "/gui.json";
    for (int round = 0; round < 10; ++round) {
        ASSERT_FALSE(store::WriteFile(prefs, kOld, 0600));
        Trace trace({"--endpoint", (*sim)->Endpoint(), "--prefs", prefs});
        ASSERT_NE(trace.WaitLine({"locations=41"}), "") << trace.Output();
        // Spread the kill over the moments around the save that follows the catalogue.
        std::this_thread::sleep_for(std::chrono::microseconds(round * 700));
        ::kill(trace.Pid(), SIGKILL);
        trace.Quit();
        const std::string text = *store::ReadFile(prefs);
        if (text == kOld) continue;
        // Otherwise one of the controller's two saves: the old account's cache cleared, or the new catalogue.
        const Prefs saved = gui::prefs::LoadFrom(prefs);
        EXPECT_TRUE(saved.SeenOnboarding) << "round " << round << ": " << text;
        EXPECT_TRUE(saved.Locations.size() == 41u || (saved.Locations.empty() && saved.AccountID.empty()))
            << "round " << round << ": " << text;
    }
}

}  // namespace
}  // namespace korvane::faulttest
