#!/usr/bin/python3
"""A stand-in notification area for tests and benchmarks, on the session bus it is started on
(dbus-run-session): it owns org.kde.StatusNotifierWatcher, records the items that register, and acts as the
host that reads them. Prints "address <bus address>" first; then answers each command read from standard
input with one line of JSON:

  items              {"items": [service, ...], "registrations": n}   (items whose owner is still on the bus)
  props              the first item: {"tip": title, "sizes": [...], "pixel": [a, r, g, b] of the 22 px
                     pixmap at (15, 15), "status": ..., "menu": [{"id", "label", "enabled", "type"}, ...]}
  activate           calls Activate(0, 0) on the first item
  click ID           sends the menu event "clicked" for item ID
  badcall            calls Activate with a text instead of two integers
  drop / take        gives up / takes again the watcher's name (a panel that restarts)
The end of input ends it.
"""

import json
import os
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

WATCHER = "org.kde.StatusNotifierWatcher"
ITEM = "org.kde.StatusNotifierItem"
MENU = "com.canonical.dbusmenu"
PROPS = "org.freedesktop.DBus.Properties"


class Watcher(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, "/StatusNotifierWatcher")
        self.bus = bus
        self.items = []  # (service, owner)
        self.registrations = 0
        bus.add_signal_receiver(self.owner_changed, "NameOwnerChanged", "org.freedesktop.DBus")

    @dbus.service.method(WATCHER, in_signature="s", out_signature="", sender_keyword="sender")
    def RegisterStatusNotifierItem(self, service, sender=None):
        self.registrations += 1
        self.items = [i for i in self.items if i[0] != service]
        self.items.append((str(service), str(sender)))

    @dbus.service.method(WATCHER, in_signature="s", out_signature="")
    def RegisterStatusNotifierHost(self, service):
        pass

    def owner_changed(self, name, old, new):
        if not new:
            self.items = [i for i in self.items if i[0] != name and i[1] != name]


def first_item(watcher):
    if not watcher.items:
        raise RuntimeError("no item")
    service, owner = watcher.items[0]
    return watcher.bus.get_object(service, "/StatusNotifierItem")


def props(watcher):
    item = first_item(watcher)
    p = dbus.Interface(item, PROPS)
    tip = p.Get(ITEM, "ToolTip")
    pixmaps = p.Get(ITEM, "IconPixmap")
    pixel = None
    for w, h, data in pixmaps:
        if w == 22:
            i = (15 * w + 15) * 4
            pixel = [int(b) for b in data[i:i + 4]]
    menu_path = p.Get(ITEM, "Menu")
    menu = watcher.bus.get_object(item.bus_name, menu_path)
    _, layout = dbus.Interface(menu, MENU).GetLayout(0, -1, [])
    entries = []
    for child in layout[2]:
        cid, cprops, _ = child
        entries.append({"id": int(cid), "label": str(cprops.get("label", "")),
                        "enabled": bool(cprops.get("enabled", True)), "type": str(cprops.get("type", "standard"))})
    return {"tip": str(tip[2]), "sizes": [int(w) for w, _, _ in pixmaps], "pixel": pixel,
            "status": str(p.Get(ITEM, "Status")), "menu": entries}


def main():
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    watcher = Watcher(bus)
    bus.request_name(WATCHER)
    print("address", os.environ.get("DBUS_SESSION_BUS_ADDRESS", ""), flush=True)
    loop = GLib.MainLoop()

    def answer(line):
        words = line.split()
        if not words:
            return None
        cmd = words[0]
        if cmd == "items":
            return {"items": [i[0] for i in watcher.items], "registrations": watcher.registrations}
        if cmd == "props":
            return props(watcher)
        if cmd == "activate":
            dbus.Interface(first_item(watcher), ITEM).Activate(0, 0)
            return {"ok": True}
        if cmd == "click":
            item = first_item(watcher)
            menu = bus.get_object(item.bus_name, dbus.Interface(item, PROPS).Get(ITEM, "Menu"))
            dbus.Interface(menu, MENU).Event(int(words[1]), "clicked", dbus.Int32(0, variant_level=1), 0)
            return {"ok": True}
        if cmd == "badcall":
            first_item(watcher).get_dbus_method("Activate", ITEM)("not two integers")
            return {"ok": True}
        if cmd == "drop":
            bus.release_name(WATCHER)
            return {"ok": True}
        if cmd == "take":
            bus.request_name(WATCHER)
            return {"ok": True}
        return {"error": "unknown command"}

    def on_input(source, condition):
        line = sys.stdin.readline()
        if not line:
            loop.quit()
            return False
        try:
            reply = answer(line)
        except Exception as e:  # the test reads the failure
            reply = {"error": str(e)}
        if reply is not None:
            print(json.dumps(reply), flush=True)
        return True

    GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, on_input)
    loop.run()


if __name__ == "__main__":
    main()
