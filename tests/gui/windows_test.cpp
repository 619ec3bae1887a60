// korvane-gui.exe end to end under Wine: the real program against korvaned-sim.exe, seen and driven through
// the desktop as another program would: its window, the icon's hidden "KorvaneTray" window, a second start,
// and the quit message. The connected home screen is saved as gui_windows_home.png beside this test.
#include "support/sim_process.h"

#include "platform/path.h"
#include "platform/process.h"
#include "platform/win32.h"

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>
#include <vector>

namespace korvane {
namespace {

using namespace std::chrono_literals;
namespace win32 = platform::win32;

constexpr UINT kQuitMessage = WM_APP + 4;

std::string guiBinary() {
    const char* bin = std::getenv("KORVANE_BIN");
    return std::string(bin ? bin : "build-windows/bin") + "/korvane-gui.exe";
}

// A running korvane-gui.exe. Its output goes to a file of its own, and it inherits no other handle of
// this test (the test's own output pipe stays ours, so the test ends when it is done).
class Gui {
public:
    explicit Gui(const std::string& endpoint, const std::string& log) : log_(log) {
        SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        win32::Handle out(CreateFileW(win32::Wide(log).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      &inherit, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!out) return;
        SIZE_T size = 0;
        InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        std::vector<unsigned char> buf(size);
        auto* attrs = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(buf.data());
        HANDLE handles[] = {out.get()};
        if (!InitializeProcThreadAttributeList(attrs, 1, 0, &size) ||
            !UpdateProcThreadAttribute(attrs, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles, sizeof handles, nullptr,
                                       nullptr)) {
            return;
        }
        std::string line = platform::CommandLineArg(guiBinary()) + " -endpoint " + platform::CommandLineArg(endpoint);
        std::wstring wline = win32::Wide(line);
        STARTUPINFOEXW si{};
        si.StartupInfo.cb = sizeof si;
        si.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
        si.StartupInfo.hStdOutput = out.get();
        si.StartupInfo.hStdError = out.get();
        si.lpAttributeList = attrs;
        PROCESS_INFORMATION pi{};
        if (CreateProcessW(win32::Wide(guiBinary()).c_str(), wline.data(), nullptr, nullptr, TRUE,
                           EXTENDED_STARTUPINFO_PRESENT, nullptr, nullptr, &si.StartupInfo, &pi)) {
            process_ = win32::Handle(pi.hProcess);
            CloseHandle(pi.hThread);
        }
        DeleteProcThreadAttributeList(attrs);
    }
    ~Gui() {
        if (process_ && WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT) TerminateProcess(process_.get(), 255);
    }
    bool Started() const { return bool(process_); }
    // The exit status, or -1 when it is still running after `limit`.
    int Wait(std::chrono::milliseconds limit) {
        if (WaitForSingleObject(process_.get(), static_cast<DWORD>(limit.count())) != WAIT_OBJECT_0) return -1;
        DWORD code = 0;
        GetExitCodeProcess(process_.get(), &code);
        return static_cast<int>(code);
    }
    std::string Output() const {
        std::ifstream in(platform::FilePath(log_), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    std::string log_;
    win32::Handle process_;
};

bool eventually(const std::function<bool()>& cond, std::chrono::milliseconds limit = 15s) {
    for (auto until = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < until;) {
        if (cond()) return true;
        std::this_thread::sleep_for(50ms);
    }
    return cond();
}

// The application's window (GLFW's class, the title "Korvane"), when shown.
HWND shownWindow() {
    HWND w = FindWindowW(L"GLFW30", L"Korvane");
    return w && IsWindowVisible(w) ? w : nullptr;
}

// The window's client area as the screen shows it, RGBA rows from the top.
struct Capture {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
};
Capture capture(HWND hwnd) {
    RECT r{};
    GetClientRect(hwnd, &r);
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    Capture c{r.right, r.bottom, {}};
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), c.w, -c.h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(mem, bmp);
    BitBlt(mem, 0, 0, c.w, c.h, screen, origin.x, origin.y, SRCCOPY);
    c.rgba.resize(size_t(c.w) * size_t(c.h) * 4);
    const auto* bgra = static_cast<const uint8_t*>(bits);
    for (size_t i = 0; i < size_t(c.w) * size_t(c.h); i++) {
        c.rgba[i * 4] = bgra[i * 4 + 2];
        c.rgba[i * 4 + 1] = bgra[i * 4 + 1];
        c.rgba[i * 4 + 2] = bgra[i * 4];
        c.rgba[i * 4 + 3] = 255;
    }
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    return c;
}

// Pixels within a small distance of the accent green #10B981 (the "Protected" headline and the ring).
int accentPixels(const Capture& c) {
    int n = 0;
    for (size_t i = 0; i + 3 < c.rgba.size(); i += 4) {
        if (std::abs(c.rgba[i] - 0x10) < 24 && std::abs(c.rgba[i + 1] - 0xB9) < 24 && std::abs(c.rgba[i + 2] - 0x81) < 24) {
            n++;
        }
    }
    return n;
}

std::string besideTest(const std::string& name) {
    auto exe = platform::Executable();
    std::string dir = exe ? exe->substr(0, exe->find_last_of("\\/") + 1) : std::string();
    return dir + name;
}

TEST(GuiWindows, HomeConnectedSecondStartAndQuit) {
    auto sim = testsupport::SimProcess::Start({"--signed-in"});
    ASSERT_TRUE(sim) << sim.error().Text();
    Gui first((*sim)->Endpoint(), (*sim)->Root() + "/first.log");
    ASSERT_TRUE(first.Started()) << guiBinary();

    // The icon's hidden window, which also marks the first instance, and the application's window.
    ASSERT_TRUE(eventually([] { return FindWindowW(L"KorvaneTray", nullptr) != nullptr; })) << first.Output();
    ASSERT_TRUE(eventually([] { return shownWindow() != nullptr; })) << first.Output();
    HWND tray = FindWindowW(L"KorvaneTray", nullptr);
    EXPECT_FALSE(IsWindowVisible(tray));

    // Connected: the home screen says "Protected" in the accent green.
    auto status = (*sim)->Client().Connect(base::Background(), {});
    ASSERT_TRUE(status) << status.error().Text();
    Capture shot;
    EXPECT_TRUE(eventually([&] {
        shot = capture(shownWindow());
        return accentPixels(shot) > 2000;
    })) << "accent pixels: " << accentPixels(shot);
    std::this_thread::sleep_for(500ms);  // the hero's ring has finished moving
    shot = capture(shownWindow());
    const std::string png = besideTest("gui_windows_home.png");
    EXPECT_TRUE(stbi_write_png(png.c_str(), shot.w, shot.h, 4, shot.rgba.data(), shot.w * 4)) << png;

    // Closing the window leaves the program in the notification area.
    PostMessageW(shownWindow(), WM_CLOSE, 0, 0);
    ASSERT_TRUE(eventually([] { return shownWindow() == nullptr; }));
    EXPECT_EQ(first.Wait(500ms), -1);
    EXPECT_NE(FindWindowW(L"KorvaneTray", nullptr), nullptr);

    // A second start wakes the first, which opens its window again, and ends at once with status 0.
    Gui second((*sim)->Endpoint(), (*sim)->Root() + "/second.log");
    EXPECT_EQ(second.Wait(10s), 0) << second.Output();
    EXPECT_TRUE(eventually([] { return shownWindow() != nullptr; }));

    // The quit message ends the program with status 0, its icon window gone.
    PostMessageW(FindWindowW(L"KorvaneTray", nullptr), kQuitMessage, 0, 0);
    EXPECT_EQ(first.Wait(15s), 0) << first.Output();
    EXPECT_EQ(FindWindowW(L"KorvaneTray", nullptr), nullptr);
    EXPECT_EQ(first.Output().find("notification area"), std::string::npos) << first.Output();
}

}  // namespace
}  // namespace korvane
