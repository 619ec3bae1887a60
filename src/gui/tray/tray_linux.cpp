// The icon on Linux desktops: a StatusNotifierItem on the session bus with a com.canonical.dbusmenu menu,
// registered with the desktop's StatusNotifierWatcher. Every D-Bus detail of the icon is in this file.
//
// The connection runs its own event loop thread; property reads, method calls and menu events are served
// there. Set and Close may come from any thread: Set only emits signals (the hosts then read the
// properties again), Close stops the loop and gives up the bus name, which removes the icon.
#include "gui/tray/icon.h"
#include "gui/tray/instance.h"
#include "gui/tray/model.h"
#include "gui/tray/tray.h"

#include "gui/app/tasks.h"

#include <sdbus-c++/sdbus-c++.h>

#include <array>
#include <chrono>
#include <future>
#include <map>
#include <mutex>
#include <optional>

namespace korvane::gui::tray {

namespace {

using namespace std::chrono_literals;

constexpr char kItemInterface[] = "org.kde.StatusNotifierItem";
constexpr char kItemPath[] = "/StatusNotifierItem";
constexpr char kMenuInterface[] = "com.canonical.dbusmenu";
constexpr char kMenuPath[] = "/MenuBar";
constexpr char kWatcher[] = "org.kde.StatusNotifierWatcher";
constexpr char kWatcherPath[] = "/StatusNotifierWatcher";
constexpr char kBus[] = "org.freedesktop.DBus";
constexpr char kBusPath[] = "/org/freedesktop/DBus";
constexpr char kFailed[] = "org.freedesktop.DBus.Error.Failed";
constexpr char kInvalidArgs[] = "org.freedesktop.DBus.Error.InvalidArgs";
constexpr auto kRegisterTimeout = 5s;

// The sizes offered to hosts, which pick the nearest to their panel.
constexpr std::array kPixmapSizes = {16, 22, 24, 32, 48};

using Pixmap = sdbus::Struct<int32_t, int32_t, std::vector<uint8_t>>;
using Pixmaps = std::vector<Pixmap>;
using Properties = std::map<std::string, sdbus::Variant>;
using MenuNode = sdbus::Struct<int32_t, Properties, std::vector<sdbus::Variant>>;
using ToolTip = sdbus::Struct<std::string, Pixmaps, std::string, std::string>;

// Menu item ids: the three commands, then the two separators; 0 is the menu itself.
enum MenuId : int32_t {
    idRoot = 0,
    idOpen = 1,
    idToggle = 2,
    idQuit = 3,
    idSeparator1 = 4,
    idSeparator2 = 5
};
constexpr std::array<int32_t, 5> kMenuOrder = {idOpen, idSeparator1, idToggle, idSeparator2, idQuit};

// Runs a callback of the bus: whatever it throws leaves as a D-Bus error reply, since anything but an
// sdbus::Error escaping into the library ends the process.
template <class F>
auto guarded(F&& f) -> decltype(f()) {
    try {
        return f();
    } catch (const sdbus::Error&) {
        throw;
    } catch (const std::exception& e) {
        throw sdbus::Error(kFailed, e.what());
    } catch (...) {
        throw sdbus::Error(kFailed, "unexpected failure");
    }
}

// The image as the protocol carries it: ARGB32 in network byte order, so A, R, G, B per pixel.
Pixmap toPixmap(const Pixels& img) {
    std::vector<uint8_t> argb(img.RGBA.size());
    for (size_t i = 0; i + 3 < img.RGBA.size(); i += 4) {
        argb[i] = img.RGBA[i + 3];
        argb[i + 1] = img.RGBA[i];
        argb[i + 2] = img.RGBA[i + 1];
        argb[i + 3] = img.RGBA[i + 2];
    }
    return Pixmap(img.Size, img.Size, std::move(argb));
}

// "<what>: <the bus's message>", wrapping the message.
base::Error busError(std::string_view what, const sdbus::Error& e) {
    base::Error cause = base::New(e.getMessage().empty() ? e.getName() : e.getMessage());
    return base::Wrap(cause, "{}: {}", what, cause);
}

// Only one icon per process: the bus name names the process.
std::mutex gOpenMu;
bool gOpen = false;

class NotifierItem final : public Tray {
  public:
    explicit NotifierItem(Handlers h) : h_(std::move(h)) {}
    ~NotifierItem() override { Close(); }

    base::Error Start();
    void Set(const Model& model) override;
    void Close() override;

  private:
    void exportItem();
    void exportMenu();
    void watchWatcher();
    // Asks the watcher to show the item; done() gets the failure, or none, on the loop's thread.
    void registerItem(std::function<void(base::Error)> done);
    base::Error registerAndWait();
    void stop();

    Model model() {
        std::lock_guard lock(mu_);
        return model_;
    }
    const Pixmaps& pixmaps(bool up);
    Properties itemProperties(int32_t id);
    MenuNode menuNode(int32_t id, int32_t depth);
    // Handles a menu event; false when the id names no item.
    bool menuEvent(int32_t id, const std::string& event);
    void run(const std::function<void()>& fn) {
        if (fn) tasks_.Go(fn);
    }

    Handlers h_;
    std::mutex mu_;  // guards model_, revision_ and closed_
    Model model_;
    uint32_t revision_ = 1;
    bool closed_ = false;
    // Held while a signal is emitted and while the connection is torn down, so Set never emits on a
    // connection that Close is destroying. Never held together with mu_.
    std::mutex emitMu_;
    std::array<std::optional<Pixmaps>, 2> icons_;  // without and with the dot; loop thread only
    std::string name_;
    std::unique_ptr<sdbus::IConnection> conn_;
    std::unique_ptr<sdbus::IObject> item_, menu_;
    std::unique_ptr<sdbus::IProxy> bus_, watcher_;
    bool looping_ = false;
    bool claimed_ = false;  // this item holds the process's one icon
    app::TaskGroup tasks_;
};

base::Error NotifierItem::Start() {
    {
        std::lock_guard lock(gOpenMu);
        if (gOpen) return base::New("tray: already open");
        gOpen = true;
        claimed_ = true;
    }
    try {
        conn_ = sdbus::createSessionBusConnection();
        bus_ = sdbus::createProxy(*conn_, kBus, kBusPath);
        bool watched = false;
        bus_->callMethod("NameHasOwner")
            .onInterface(kBus)
            .withArguments(std::string(kWatcher))
            .storeResultsTo(watched);
        // A desktop without a watcher has nowhere to show the item.
        if (!watched) {
            stop();
            return ErrNoNotificationArea;
        }
    } catch (const sdbus::Error&) {
        stop();  // no session bus
        return ErrNoNotificationArea;
    }
    try {
        name_ = fmt::format("org.kde.StatusNotifierItem-{}-1", ::getpid());
        exportItem();
        exportMenu();
        watchWatcher();
        watcher_ = sdbus::createProxy(*conn_, kWatcher, kWatcherPath);
        watcher_->finishRegistration();
        conn_->requestName(name_);
    } catch (const sdbus::Error& e) {
        stop();
        return busError("tray: export the icon on the session bus", e);
    }
    if (base::Error err = registerAndWait()) {
        stop();
        return err;
    }
    return {};
}

void NotifierItem::exportItem() {
    item_ = sdbus::createObject(*conn_, kItemPath);
    auto& o = *item_;
    const std::string i = kItemInterface;
    o.registerProperty("Category").onInterface(i).withGetter([] { return std::string("ApplicationStatus"); });
    o.registerProperty("Id").onInterface(i).withGetter([] { return std::string("korvane"); });
    o.registerProperty("Title").onInterface(i).withGetter([] { return std::string("Korvane"); });
    o.registerProperty("Status").onInterface(i).withGetter([] { return std::string("Active"); });
    o.registerProperty("WindowId").onInterface(i).withGetter([] { return int32_t(0); });
    o.registerProperty("IconName").onInterface(i).withGetter([] { return std::string(); });
    o.registerProperty("IconThemePath").onInterface(i).withGetter([] { return std::string(); });
    o.registerProperty("IconPixmap").onInterface(i).withGetter([this] {
        return guarded([&] { return pixmaps(model().Up); });
    });
    o.registerProperty("OverlayIconName").onInterface(i).withGetter([] { return std::string(); });
    o.registerProperty("OverlayIconPixmap").onInterface(i).withGetter([] { return Pixmaps(); });
    o.registerProperty("AttentionIconName").onInterface(i).withGetter([] { return std::string(); });
    o.registerProperty("AttentionIconPixmap").onInterface(i).withGetter([] { return Pixmaps(); });
    o.registerProperty("AttentionMovieName").onInterface(i).withGetter([] { return std::string(); });
    o.registerProperty("ToolTip").onInterface(i).withGetter([this] {
        return guarded(
            [&] { return ToolTip(std::string(), Pixmaps(), tipText(model().Tip), std::string()); });
    });
    o.registerProperty("ItemIsMenu").onInterface(i).withGetter([] { return false; });
    o.registerProperty("Menu").onInterface(i).withGetter([] { return sdbus::ObjectPath(kMenuPath); });
    // A click (or the keyboard's select) opens the window; the menu is the host's, from the dbusmenu.
    o.registerMethod("Activate").onInterface(i).implementedAs([this](int32_t, int32_t) {
        guarded([&] { run(h_.Open); });
    });
    o.registerMethod("SecondaryActivate").onInterface(i).implementedAs([](int32_t, int32_t) {});
    o.registerMethod("ContextMenu").onInterface(i).implementedAs([](int32_t, int32_t) {});
    o.registerMethod("Scroll").onInterface(i).implementedAs([](int32_t, const std::string&) {});
    o.registerSignal("NewTitle").onInterface(i);
    o.registerSignal("NewIcon").onInterface(i);
    o.registerSignal("NewAttentionIcon").onInterface(i);
    o.registerSignal("NewOverlayIcon").onInterface(i);
    o.registerSignal("NewToolTip").onInterface(i);
    o.registerSignal("NewStatus").onInterface(i).withParameters<std::string>();
    o.finishRegistration();
}

void NotifierItem::exportMenu() {
    menu_ = sdbus::createObject(*conn_, kMenuPath);
    auto& o = *menu_;
    const std::string m = kMenuInterface;
    o.registerProperty("Version").onInterface(m).withGetter([] { return uint32_t(3); });
    o.registerProperty("TextDirection").onInterface(m).withGetter([] { return std::string("ltr"); });
    o.registerProperty("Status").onInterface(m).withGetter([] { return std::string("normal"); });
    o.registerProperty("IconThemePath").onInterface(m).withGetter([] { return std::vector<std::string>(); });
    o.registerMethod("GetLayout")
        .onInterface(m)
        .withInputParamNames("parentId", "recursionDepth", "propertyNames")
        .withOutputParamNames("revision", "layout")
        .implementedAs([this](int32_t parent, int32_t depth, const std::vector<std::string>&) {
            return guarded([&] {
                uint32_t revision;
                {
                    std::lock_guard lock(mu_);
                    revision = revision_;
                }
                return std::tuple(revision, menuNode(parent, depth));
            });
        });
    o.registerMethod("GetGroupProperties")
        .onInterface(m)
        .implementedAs([this](const std::vector<int32_t>& ids, const std::vector<std::string>&) {
            return guarded([&] {
                std::vector<sdbus::Struct<int32_t, Properties>> out;
                std::vector<int32_t> wanted = ids;
                if (wanted.empty()) wanted.assign(kMenuOrder.begin(), kMenuOrder.end());
                for (int32_t id : wanted) {
                    if (id >= idRoot && id <= idSeparator2) out.emplace_back(id, itemProperties(id));
                }
                return out;
            });
        });
    o.registerMethod("GetProperty").onInterface(m).implementedAs([this](int32_t id, const std::string& name) {
        return guarded([&] {
            if (id < idRoot || id > idSeparator2) throw sdbus::Error(kInvalidArgs, "unknown menu item");
            Properties props = itemProperties(id);
            auto it = props.find(name);
            if (it == props.end()) throw sdbus::Error(kInvalidArgs, "unknown property");
            return it->second;
        });
    });
    o.registerMethod("Event").onInterface(m).implementedAs(
        [this](int32_t id, const std::string& event, const sdbus::Variant&, uint32_t) {
            guarded([&] {
                if (!menuEvent(id, event)) throw sdbus::Error(kInvalidArgs, "unknown menu item");
            });
        });
    o.registerMethod("EventGroup")
        .onInterface(m)
        .implementedAs(
            [this](const std::vector<sdbus::Struct<int32_t, std::string, sdbus::Variant, uint32_t>>& events) {
                return guarded([&] {
                    std::vector<int32_t> unknown;
                    for (const auto& e : events) {
                        if (!menuEvent(e.get<0>(), e.get<1>())) unknown.push_back(e.get<0>());
                    }
                    return unknown;
                });
            });
    o.registerMethod("AboutToShow").onInterface(m).implementedAs([](int32_t) { return false; });
    o.registerMethod("AboutToShowGroup").onInterface(m).implementedAs([](const std::vector<int32_t>&) {
        return std::tuple(std::vector<int32_t>(), std::vector<int32_t>());
    });
    o.registerSignal("ItemsPropertiesUpdated")
        .onInterface(m)
        .withParameters<std::vector<sdbus::Struct<int32_t, Properties>>,
                        std::vector<sdbus::Struct<int32_t, std::vector<std::string>>>>();
    o.registerSignal("LayoutUpdated").onInterface(m).withParameters<uint32_t, int32_t>();
    o.registerSignal("ItemActivationRequested").onInterface(m).withParameters<int32_t, uint32_t>();
    o.finishRegistration();
}

// A panel that restarts brings a new watcher, which knows nothing of this item: register again.
void NotifierItem::watchWatcher() {
    bus_->uponSignal("NameOwnerChanged")
        .onInterface(kBus)
        .call([this](const std::string& name, const std::string&, const std::string& owner) {
            if (name != kWatcher || owner.empty()) return;
            try {
                registerItem([](base::Error) {});
            } catch (...) {
                // Not registered this time: the item shows again when the next watcher appears.
            }
        });
    bus_->finishRegistration();
}

void NotifierItem::registerItem(std::function<void(base::Error)> done) {
    watcher_->callMethodAsync("RegisterStatusNotifierItem")
        .onInterface(kWatcher)
        .withTimeout(kRegisterTimeout)
        .withArguments(name_)
        .uponReplyInvoke([done = std::move(done)](const sdbus::Error* err) {
            try {
                done(err ? busError("tray: register with the notification area", *err) : base::Error());
            } catch (...) {
                // Nobody is left to tell.
            }
        });
}

// The watcher may read the item's properties before it answers, so the answer is awaited here while the
// loop thread serves those reads. The request goes out before the loop starts, so only the loop's thread
// ever reads the connection.
base::Error NotifierItem::registerAndWait() {
    auto answer = std::make_shared<std::promise<base::Error>>();
    std::future<base::Error> result = answer->get_future();
    try {
        registerItem([answer](base::Error err) { answer->set_value(std::move(err)); });
        conn_->enterEventLoopAsync();
        looping_ = true;
    } catch (const sdbus::Error& e) {
        return busError("tray: register with the notification area", e);
    }
    if (result.wait_for(kRegisterTimeout + 1s) != std::future_status::ready) {
        return base::New("tray: register with the notification area: no answer");
    }
    return result.get();
}

const Pixmaps& NotifierItem::pixmaps(bool up) {
    std::optional<Pixmaps>& cached = icons_[up ? 1 : 0];
    if (!cached) {
        Pixmaps made;
        for (int size : kPixmapSizes) {
            if (auto img = iconImage(size, up)) made.push_back(toPixmap(*img));
        }
        // An artwork that failed shows no image now and is tried again on the next read.
        if (made.empty()) {
            static const Pixmaps none;
            return none;
        }
        cached = std::move(made);
    }
    return *cached;
}

Properties NotifierItem::itemProperties(int32_t id) {
    Properties p;
    switch (id) {
        case idRoot:
            p["children-display"] = sdbus::Variant(std::string("submenu"));
            break;
        case idOpen:
            p["label"] = sdbus::Variant(std::string("Open Korvane"));
            p["enabled"] = sdbus::Variant(true);
            break;
        case idToggle: {
            Model m = model();
            p["label"] = sdbus::Variant(m.Toggle);
            p["enabled"] = sdbus::Variant(m.CanToggle);
            break;
        }
        case idQuit:
            p["label"] = sdbus::Variant(std::string("Quit"));
            p["enabled"] = sdbus::Variant(true);
            break;
        case idSeparator1:
        case idSeparator2:
            p["type"] = sdbus::Variant(std::string("separator"));
            break;
        default:
            break;
    }
    p["visible"] = sdbus::Variant(true);
    return p;
}

MenuNode NotifierItem::menuNode(int32_t id, int32_t depth) {
    if (id < idRoot || id > idSeparator2) throw sdbus::Error(kInvalidArgs, "unknown menu item");
    std::vector<sdbus::Variant> children;
    if (id == idRoot && depth != 0) {
        for (int32_t child : kMenuOrder)
            children.emplace_back(MenuNode(child, itemProperties(child), std::vector<sdbus::Variant>()));
    }
    return MenuNode(id, itemProperties(id), std::move(children));
}

bool NotifierItem::menuEvent(int32_t id, const std::string& event) {
    if (id < idRoot || id > idSeparator2) return false;
    if (event != "clicked") return true;  // hovered, opened, closed: nothing to do
    switch (id) {
        case idOpen:
            run(h_.Open);
            break;
        case idToggle:
            // A host may deliver a click that raced with the item turning grey.
            if (model().CanToggle) run(h_.Toggle);
            break;
        case idQuit:
            run(h_.Quit);
            break;
        default:
            break;
    }
    return true;
}

void NotifierItem::Set(const Model& m) {
    Model old;
    uint32_t revision;
    {
        std::lock_guard lock(mu_);
        if (closed_ || m == model_) return;
        old = std::exchange(model_, m);
        if (old.Toggle != m.Toggle || old.CanToggle != m.CanToggle) ++revision_;
        revision = revision_;
    }
    const bool menuChanged = old.Toggle != m.Toggle || old.CanToggle != m.CanToggle;
    std::vector<sdbus::Struct<int32_t, Properties>> updated;
    if (menuChanged) updated.emplace_back(idToggle, itemProperties(idToggle));
    std::lock_guard emit(emitMu_);
    if (!item_ || !menu_) return;
    try {
        if (old.Tip != m.Tip) item_->emitSignal("NewToolTip").onInterface(kItemInterface);
        if (old.Up != m.Up) item_->emitSignal("NewIcon").onInterface(kItemInterface);
        if (menuChanged) {
            menu_->emitSignal("ItemsPropertiesUpdated")
                .onInterface(kMenuInterface)
                .withArguments(updated, std::vector<sdbus::Struct<int32_t, std::vector<std::string>>>());
            menu_->emitSignal("LayoutUpdated")
                .onInterface(kMenuInterface)
                .withArguments(revision, int32_t(idRoot));
        }
    } catch (const sdbus::Error&) {
        // The icon keeps its last look.
    }
}

void NotifierItem::Close() {
    {
        std::lock_guard lock(mu_);
        if (closed_) return;
        closed_ = true;
    }
    stop();
}

// Ends the loop, gives up the name (the watcher and the hosts drop the item when its owner goes), and
// waits for handlers still running.
void NotifierItem::stop() {
    {
        std::lock_guard emit(emitMu_);
        if (conn_) {
            if (looping_) conn_->leaveEventLoop();
            looping_ = false;
            if (!name_.empty()) {
                try {
                    conn_->releaseName(name_);
                } catch (const sdbus::Error&) {
                    // Never acquired, or the bus is gone: the name is not ours either way.
                }
            }
        }
        item_.reset();
        menu_.reset();
        watcher_.reset();
        bus_.reset();
        conn_.reset();
    }
    tasks_.JoinAll();
    std::lock_guard lock(gOpenMu);
    if (std::exchange(claimed_, false)) gOpen = false;
}

}  // namespace

base::Result<std::unique_ptr<Tray>> Tray::New(Handlers handlers) {
    // A second start reaches this process through its instance socket, with or without an icon.
    serveInstance(handlers);
    auto item = std::make_unique<NotifierItem>(std::move(handlers));
    if (base::Error err = item->Start()) return err;
    return std::unique_ptr<Tray>(std::move(item));
}

}  // namespace korvane::gui::tray
