// The icon's window, message loop and records with a recorder in place of the shell's notification area.
#include "gui/tray/tray_windows.h"

#include "gui/app/controller.h"
#include "gui/tray/model.h"
#include "support/sim_process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace korvane::gui::tray {
namespace {

using namespace std::chrono_literals;

struct Call {
    DWORD message;
    UINT flags, id, callback, version;
    HWND hwnd;
    HICON icon;
    std::u16string tip;
};

// What the notification area was asked to do, in order.
struct Recorder {
    std::mutex mu;
    std::condition_variable cv;
    std::vector<Call> calls;

    static BOOL record(DWORD message, NOTIFYICONDATAW* d) {
        Recorder& r = get();
        std::lock_guard lock(r.mu);
        EXPECT_EQ(d->cbSize, 976u);
        r.calls.push_back({message, d->uFlags, d->uID, d->uCallbackMessage, d->uVersion, d->hWnd, d->hIcon,
                           std::u16string(reinterpret_cast<const char16_t*>(d->szTip))});
        r.cv.notify_all();
        return TRUE;
    }
    static Recorder& get() {
        static Recorder r;
        return r;
    }
    // Waits for the n-th call (from 1) and returns it.
    Call wait(size_t n) {
        std::unique_lock lock(mu);
        bool got = cv.wait_for(lock, 5s, [&] { return calls.size() >= n; });
        EXPECT_TRUE(got) << "only " << calls.size() << " calls";
        return got ? calls[n - 1] : Call{};
    }
    size_t count() {
        std::lock_guard lock(mu);
        return calls.size();
    }
};

// How often each handler ran; they run on tasks of their own.
struct Counts {
    std::mutex mu;
    std::condition_variable cv;
    int open = 0, toggle = 0, quit = 0;
    Handlers handlers() {
        auto bump = [this](int Counts::*n) {
            return [this, n] {
                std::lock_guard lock(mu);
                ++(this->*n);
                cv.notify_all();
            };
        };
        return {bump(&Counts::open), bump(&Counts::toggle), bump(&Counts::quit)};
    }
    bool waitFor(int Counts::*n, int want) {
        std::unique_lock lock(mu);
        return cv.wait_for(lock, 5s, [&] { return this->*n >= want; });
    }
};

class TrayWindows : public ::testing::Test {
protected:
    void SetUp() override {
        notifyIcon = Recorder::record;
        std::lock_guard lock(rec.mu);
        rec.calls.clear();
    }
    void TearDown() override { notifyIcon = Shell_NotifyIconW; }
    Recorder& rec = Recorder::get();
};

TEST_F(TrayWindows, IconFollowsTheModelUntilClosed) {
    Counts counts;
    auto made = Tray::New(counts.handlers());
    ASSERT_TRUE(made) << made.error().Text();
    auto& tray = **made;
    HWND hwnd = FindWindowW(L"KorvaneTray", nullptr);
    ASSERT_NE(hwnd, nullptr);
    wchar_t title[16] = {};
    GetWindowTextW(hwnd, title, 16);
    EXPECT_STREQ(title, L"Korvane");
    EXPECT_FALSE(IsWindowVisible(hwnd));

    Call add = rec.wait(1), version = rec.wait(2);
    EXPECT_EQ(add.message, DWORD(NIM_ADD));
    EXPECT_EQ(add.flags, 0x87u);
    EXPECT_EQ(add.callback, 0x8001u);
    EXPECT_EQ(add.hwnd, hwnd);
    EXPECT_EQ(add.id, 0u);
    EXPECT_EQ(add.tip, u"Korvane");  // an empty tooltip names the application
    EXPECT_NE(add.icon, nullptr);
    EXPECT_EQ(version.message, DWORD(NIM_SETVERSION));
    EXPECT_EQ(version.version, 4u);

    // A connected model: the tooltip cut to 127 units, the image with the dot.
    std::string tip = "Korvane — Protected · " + std::string(200, 'x');
    tray.Set({tip, true, "Disconnect", true});
    Call up = rec.wait(3);
    EXPECT_EQ(up.message, DWORD(NIM_MODIFY));
    EXPECT_EQ(up.flags, 0x86u);
    EXPECT_EQ(up.tip.size(), 127u);
    EXPECT_EQ(up.tip, tipUTF16(tip));
    EXPECT_NE(up.icon, nullptr);
    EXPECT_NE(up.icon, add.icon);

    // The same model again posts nothing: the next record is the next different model.
    tray.Set({tip, true, "Disconnect", true});
    tray.Set({"Korvane — Not connected", false, "Connect", true});
    Call down = rec.wait(4);
    EXPECT_EQ(down.tip, u"Korvane — Not connected");
    EXPECT_EQ(down.icon, add.icon);  // the cached image without the dot

    tray.Close();
    EXPECT_EQ(rec.count(), 5u);
    EXPECT_EQ(rec.wait(5).message, DWORD(NIM_DELETE));
    EXPECT_EQ(FindWindowW(L"KorvaneTray", nullptr), nullptr);
    EXPECT_FALSE(Wake());
    tray.Close();  // twice is harmless
}

TEST_F(TrayWindows, MessagesRunTheirHandlers) {
    Counts counts;
    auto made = Tray::New(counts.handlers());
    ASSERT_TRUE(made) << made.error().Text();
    HWND hwnd = FindWindowW(L"KorvaneTray", nullptr);
    ASSERT_NE(hwnd, nullptr);

    // One Tray per process.
    auto second = Tray::New({});
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error().Text(), "tray: already open");

    EXPECT_TRUE(Wake());  // as a second instance would
    EXPECT_TRUE(counts.waitFor(&Counts::open, 1));
    // Double click, Enter and Space on the icon open the window; moving over it does nothing.
    PostMessageW(hwnd, callbackMessage, 0, MAKELPARAM(WM_MOUSEMOVE, 0));
    for (UINT event : {UINT(WM_LBUTTONDBLCLK), UINT(NIN_SELECT), UINT(NIN_KEYSELECT)}) {
        PostMessageW(hwnd, callbackMessage, 0, MAKELPARAM(event, 0));
    }
    EXPECT_TRUE(counts.waitFor(&Counts::open, 4));
    PostMessageW(hwnd, quitMessage, 0, 0);
    EXPECT_TRUE(counts.waitFor(&Counts::quit, 1));

    // The shell restarted: the icon is added again.
    size_t before = rec.count();
    PostMessageW(hwnd, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
    Call again = rec.wait(before + 1);
    EXPECT_EQ(again.message, DWORD(NIM_ADD));

    (*made)->Close();
    std::lock_guard lock(counts.mu);
    EXPECT_EQ(counts.open, 4);
    EXPECT_EQ(counts.toggle, 0);
}

TEST_F(TrayWindows, AFailedIconLeavesNoWindow) {
    notifyIcon = [](DWORD message, NOTIFYICONDATAW*) -> BOOL {
        SetLastError(ERROR_TIMEOUT);
        return message != NIM_ADD;
    };
    auto made = Tray::New({});
    ASSERT_FALSE(made);
    EXPECT_TRUE(made.error().Text().starts_with("tray: add icon: ")) << made.error().Text();
    EXPECT_EQ(FindWindowW(L"KorvaneTray", nullptr), nullptr);
    // The failed Tray is not registered any more: the next one opens.
    notifyIcon = Recorder::record;
    auto next = Tray::New({});
    EXPECT_TRUE(next) << next.error().Text();
}

// The icon as the application feeds it (ModelFor of every snapshot), against korvaned-sim.exe: the tooltip
// and the dot follow a connection.
TEST_F(TrayWindows, FollowsAConnection) {
    auto sim = testsupport::SimProcess::Start({"--signed-in"});
    ASSERT_TRUE(sim) << sim.error().Text();
    auto made = Tray::New({});
    ASSERT_TRUE(made) << made.error().Text();
    std::shared_ptr<Tray> tray = std::move(*made);
    Call first = rec.wait(1);

    auto ctl = app::Controller::New((*sim)->Endpoint());
    auto [ctx, cancel] = base::WithCancel(base::Background());
    ctl->Start(ctx);
    auto show = [tray, weak = std::weak_ptr(ctl)] {
        if (auto c = weak.lock()) tray->Set(ModelFor(c->State(), base::Time::Now()));
    };
    auto remove = ctl->AddWindow(show);
    show();

    // Waits for an update whose tooltip starts with `prefix`.
    auto waitTip = [&](std::u16string_view prefix) -> std::optional<Call> {
        for (auto until = std::chrono::steady_clock::now() + 15s; std::chrono::steady_clock::now() < until;) {
            {
                std::lock_guard lock(rec.mu);
                for (const Call& c : rec.calls) {
                    if (c.message == NIM_MODIFY && c.tip.starts_with(prefix)) return c;
                }
            }
            std::this_thread::sleep_for(20ms);
        }
        return std::nullopt;
    };
    auto idle = waitTip(u"Korvane — Not connected");
    ASSERT_TRUE(idle);
    EXPECT_EQ(idle->icon, first.icon);
    ctl->Connect(base::Background());
    auto up = waitTip(u"Korvane — Protected · ");
    ASSERT_TRUE(up) << "no connected tooltip";
    EXPECT_NE(up->icon, first.icon);  // the image with the dot
    EXPECT_NE(up->icon, nullptr);

    remove();
    tray->Close();
    cancel();
    ctl->Close();
}

TEST(TrayMenu, ItemsFollowTheModel) {
    struct Case {
        Model model;
        bool greyed;
    } cases[] = {
        {{"Korvane — Signed out", false, "Connect", false}, true},
        {{"Korvane — Connecting…", false, "Disconnect", true}, false},
    };
    for (const Case& c : cases) {
        HMENU menu = trayMenu(c.model);
        ASSERT_NE(menu, nullptr);
        ASSERT_EQ(GetMenuItemCount(menu), 5);
        const UINT ids[] = {1, 0, 2, 0, 3};
        for (int i = 0; i < 5; i++) EXPECT_EQ(GetMenuItemID(menu, i), ids[i]) << i;
        EXPECT_EQ(GetMenuDefaultItem(menu, FALSE, 0), 1u);
        wchar_t text[32] = {};
        GetMenuStringW(menu, 2, text, 32, MF_BYCOMMAND);
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(text)),
                  std::u16string(c.model.Toggle.begin(), c.model.Toggle.end()));
        EXPECT_EQ((GetMenuState(menu, 2, MF_BYCOMMAND) & MF_GRAYED) != 0, c.greyed) << c.model.Toggle;
        EXPECT_EQ(GetMenuState(menu, 3, MF_BYCOMMAND) & MF_GRAYED, 0u);
        DestroyMenu(menu);
    }
}

}  // namespace
}  // namespace korvane::gui::tray
