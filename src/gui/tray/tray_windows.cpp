// The notification-area icon on Windows: a hidden top-level window of class "KorvaneTray" owns the icon and
// receives its events, the model changes and the other instances' messages. The window, the icon and the
// menu live on one thread of their own that runs the window's message loop, since a window is serviced
// only by the thread that created it; Set, Close and Wake only post messages to it.
#include "gui/tray/tray_windows.h"

#include "gui/tray/icon.h"
#include "gui/tray/model.h"
#include "platform/win32.h"

#include <windowsx.h>

#include <algorithm>
#include <future>
#include <mutex>
#include <thread>

namespace korvane::gui::tray {

NotifyIconFunc notifyIcon = Shell_NotifyIconW;

namespace {

constexpr wchar_t kClass[] = L"KorvaneTray";
constexpr wchar_t kTitle[] = L"Korvane";
constexpr UINT kOpenItem = 1, kToggleItem = 2, kQuitItem = 3;
// Right-button selection, bottom alignment, no notifications, the chosen id returned.
constexpr UINT kMenuFlags = TPM_RIGHTBUTTON | TPM_BOTTOMALIGN | TPM_NONOTIFY | TPM_RETURNCMD;
static_assert(kMenuFlags == 0x1A2);
static_assert(sizeof(NOTIFYICONDATAW) == 976, "the record with the version 4 fields");
static_assert(sizeof(WNDCLASSEXW) == 80);

// Handlers never run on the icon's thread: a slow Toggle must not hold up the message loop.
void spawn(const std::function<void()>& handler) {
    if (handler) std::thread(handler).detach();
}

class windowsTray;

// The one Tray of the process, for the window procedure.
std::mutex currentMu;
windowsTray* current = nullptr;

windowsTray* currentTray() {
    std::lock_guard lock(currentMu);
    return current;
}

UINT taskbarCreated = 0;  // the shell's message after it restarted
std::once_flag registerOnce;

LRESULT CALLBACK windowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

class windowsTray final : public Tray {
public:
    explicit windowsTray(Handlers h) : h_(std::move(h)), done_(doneSignal_.get_future().share()) {}

    ~windowsTray() override {
        Close();
        if (thread_.joinable()) thread_.join();
    }

    // Starts the icon's thread and waits for its window and icon.
    base::Error Start() {
        std::promise<base::Error> ready;
        auto created = ready.get_future();
        thread_ = std::thread([this, &ready] { loop(ready); });
        return created.get();
    }

    void Set(const Model& model) override {
        HWND hwnd = nullptr;
        {
            std::lock_guard lock(mu_);
            if (model == model_) return;
            model_ = model;
            hwnd = hwnd_;
        }
        if (hwnd) PostMessageW(hwnd, modelMessage, 0, 0);
    }

    void Close() override {
        HWND hwnd = nullptr;
        {
            std::lock_guard lock(mu_);
            hwnd = hwnd_;
        }
        if (hwnd) PostMessageW(hwnd, WM_CLOSE, 0, 0);
        done_.wait();
    }

    LRESULT handle(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
        if (taskbarCreated != 0 && msg == taskbarCreated) {
            addIcon();  // the shell restarted without our icon
            return 0;
        }
        switch (msg) {
            case callbackMessage:
                switch (LOWORD(lp)) {
                    case WM_CONTEXTMENU: showMenu(GET_X_LPARAM(wp), GET_Y_LPARAM(wp)); break;
                    case WM_LBUTTONDBLCLK:
                    case NIN_SELECT:
                    case NIN_KEYSELECT: spawn(h_.Open); break;
                    default: break;
                }
                return 0;
            case wakeMessage: spawn(h_.Open); return 0;
            case modelMessage: updateIcon(); return 0;
            case quitMessage: spawn(h_.Quit); return 0;
            case WM_CLOSE:
                removeIcon();
                DestroyWindow(hwnd);
                return 0;
            case WM_DESTROY: {
                std::lock_guard lock(mu_);
                hwnd_ = nullptr;
            }
                PostQuitMessage(0);
                return 0;
            default: return DefWindowProcW(hwnd, msg, wp, lp);
        }
    }

private:
    void loop(std::promise<base::Error>& ready) {
        base::Error err = create();
        ready.set_value(err);  // `ready` is gone once New has its answer
        if (!err) {
            MSG msg;
            while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
        }
        for (HICON& icon : icons_) {
            if (icon) DestroyIcon(icon);
            icon = nullptr;
        }
        {
            std::lock_guard lock(currentMu);
            if (current == this) current = nullptr;
        }
        doneSignal_.set_value();
    }

    base::Error create() {
        {
            std::lock_guard lock(currentMu);
            if (current) return base::New("tray: already open");
            current = this;
        }
        std::call_once(registerOnce, [] { taskbarCreated = RegisterWindowMessageW(L"TaskbarCreated"); });
        HMODULE module = GetModuleHandleW(nullptr);
        if (!module) return platform::win32::SystemError("tray: module handle", GetLastError());
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = windowProc;
        wc.hInstance = module;
        wc.lpszClassName = kClass;
        if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
            return platform::win32::SystemError("tray: register window class", GetLastError());
        }
        // No style, position, size, parent or menu: a top-level window that is never shown, so that other
        // instances find it with FindWindowW.
        HWND hwnd = CreateWindowExW(0, kClass, kTitle, 0, 0, 0, 0, 0, nullptr, nullptr, module, nullptr);
        if (!hwnd) return platform::win32::SystemError("tray: create window", GetLastError());
        {
            std::lock_guard lock(mu_);
            hwnd_ = hwnd;
        }
        if (auto err = addIcon()) {
            DestroyWindow(hwnd);
            return err;
        }
        return {};
    }

    // The record for the icon: the window, id 0, the image and the tooltip of the current model.
    NOTIFYICONDATAW iconData(UINT flags) {
        Model model;
        HWND hwnd = nullptr;
        {
            std::lock_guard lock(mu_);
            model = model_;
            hwnd = hwnd_;
        }
        NOTIFYICONDATAW nid{};
        nid.cbSize = sizeof nid;
        nid.hWnd = hwnd;
        nid.uID = 0;
        nid.uFlags = flags;
        nid.hIcon = icon(model.Up);
        const std::u16string tip = tipUTF16(model.Tip);  // at most 127 units: room for the terminator
        std::copy(tip.begin(), tip.end(), nid.szTip);
        nid.szTip[tip.size()] = L'\0';
        return nid;
    }

    base::Error addIcon() {
        NOTIFYICONDATAW nid = iconData(NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_SHOWTIP);
        nid.uCallbackMessage = callbackMessage;
        if (!notifyIcon(NIM_ADD, &nid)) return platform::win32::SystemError("tray: add icon", GetLastError());
        nid.uVersion = NOTIFYICON_VERSION_4;
        if (!notifyIcon(NIM_SETVERSION, &nid)) {
            return platform::win32::SystemError("tray: set icon version", GetLastError());
        }
        return {};
    }

    // Failures leave the icon as it was.
    void updateIcon() {
        NOTIFYICONDATAW nid = iconData(NIF_ICON | NIF_TIP | NIF_SHOWTIP);
        notifyIcon(NIM_MODIFY, &nid);
    }

    void removeIcon() {
        NOTIFYICONDATAW nid{};
        nid.cbSize = sizeof nid;
        {
            std::lock_guard lock(mu_);
            nid.hWnd = hwnd_;
        }
        nid.uID = 0;
        notifyIcon(NIM_DELETE, &nid);
    }

    // The image for the icon, made once per variant at the small-icon size; null (no image) when making it
    // failed, and the next use tries again.
    HICON icon(bool up) {
        HICON& cached = icons_[up ? 1 : 0];
        if (cached) return cached;
        int size = GetSystemMetrics(SM_CXSMICON);
        if (size <= 0) size = 16;
        auto png = iconPNG(size, up);
        if (!png) return nullptr;
        cached = CreateIconFromResourceEx(png->data(), static_cast<DWORD>(png->size()), TRUE, 0x30000, size, size,
                                          LR_DEFAULTCOLOR);
        return cached;
    }

    void showMenu(int x, int y) {
        Model model;
        HWND hwnd = nullptr;
        {
            std::lock_guard lock(mu_);
            model = model_;
            hwnd = hwnd_;
        }
        HMENU menu = trayMenu(model);
        if (!menu) return;
        // In the foreground, the menu closes when the user clicks elsewhere.
        SetForegroundWindow(hwnd);
        UINT chosen = static_cast<UINT>(TrackPopupMenu(menu, kMenuFlags, x, y, 0, hwnd, nullptr));
        PostMessageW(hwnd, WM_NULL, 0, 0);
        switch (chosen) {
            case kOpenItem: spawn(h_.Open); break;
            case kToggleItem: spawn(h_.Toggle); break;
            case kQuitItem: spawn(h_.Quit); break;
            default: break;  // dismissed
        }
        DestroyMenu(menu);
    }

    const Handlers h_;
    std::mutex mu_;  // guards model_ and hwnd_; never held while calling the system
    Model model_;
    HWND hwnd_ = nullptr;
    HICON icons_[2] = {nullptr, nullptr};  // without and with the dot; the icon's thread only
    std::promise<void> doneSignal_;
    std::shared_future<void> done_;  // ready once the icon's thread has ended
    std::thread thread_;
};

LRESULT CALLBACK windowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    windowsTray* tray = currentTray();
    if (!tray) return DefWindowProcW(hwnd, msg, wp, lp);
    return tray->handle(hwnd, msg, wp, lp);
}

}  // namespace

HMENU trayMenu(const Model& model) {
    HMENU menu = CreatePopupMenu();
    if (!menu) return nullptr;
    const std::wstring toggle = platform::win32::Wide(model.Toggle);
    AppendMenuW(menu, MF_STRING, kOpenItem, L"Open Korvane");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING | (model.CanToggle ? MF_ENABLED : MF_GRAYED), kToggleItem, toggle.c_str());
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, kQuitItem, L"Quit");
    SetMenuDefaultItem(menu, kOpenItem, FALSE);  // shown in bold
    return menu;
}

base::Result<std::unique_ptr<Tray>> Tray::New(Handlers handlers) {
    auto tray = std::make_unique<windowsTray>(std::move(handlers));
    if (auto err = tray->Start()) return err;
    return std::unique_ptr<Tray>(std::move(tray));
}

bool Wake() {
    HWND other = FindWindowW(kClass, nullptr);
    if (!other) return false;
    PostMessageW(other, wakeMessage, 0, 0);
    return true;
}

}  // namespace korvane::gui::tray
