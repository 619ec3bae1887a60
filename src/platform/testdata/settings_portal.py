#!/usr/bin/python3
"""A stand-in settings portal for tests, on the session bus it is started on (dbus-run-session).

Serves org.freedesktop.portal.Settings at /org/freedesktop/portal/desktop under the name
org.freedesktop.portal.Desktop, with one setting: org.gnome.desktop.interface enable-animations, first the
value of its argument ("true" or "false"). Prints the bus address on its first line of output. Each line
read from standard input ("true" or "false") sets the value and emits SettingChanged; the end of input ends it.
"""

import os
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

NAMESPACE, KEY = "org.gnome.desktop.interface", "enable-animations"
SETTINGS = "org.freedesktop.portal.Settings"


class Settings(dbus.service.Object):
    def __init__(self, bus, value):
        super().__init__(bus, "/org/freedesktop/portal/desktop")
        self.value = value

    @dbus.service.method(SETTINGS, in_signature="ss", out_signature="v")
    def Read(self, namespace, key):
        if (namespace, key) != (NAMESPACE, KEY):
            raise dbus.exceptions.DBusException("no such setting", name="org.freedesktop.portal.Error.NotFound")
        return dbus.Boolean(self.value, variant_level=2)  # the value in a variant, inside the reply's variant

    @dbus.service.signal(SETTINGS, signature="ssv")
    def SettingChanged(self, namespace, key, value):
        pass


def main():
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    settings = Settings(bus, sys.argv[1] == "true")
    name = dbus.service.BusName("org.freedesktop.portal.Desktop", bus)
    loop = GLib.MainLoop()

    pending = b""

    def commands(fd, condition):
        nonlocal pending
        data = os.read(fd, 4096)  # unbuffered: every line that arrived is handled now
        if not data:
            loop.quit()
            return False
        pending += data
        *lines, pending = pending.split(b"\n")
        for line in lines:
            settings.value = line.strip() == b"true"
            settings.SettingChanged(NAMESPACE, KEY, dbus.Boolean(settings.value, variant_level=1))
        return True

    GLib.io_add_watch(sys.stdin.fileno(), GLib.IO_IN | GLib.IO_HUP, commands)
    print(os.environ["DBUS_SESSION_BUS_ADDRESS"], flush=True)
    loop.run()
    del name


if __name__ == "__main__":
    main()
