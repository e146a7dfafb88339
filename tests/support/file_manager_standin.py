#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""A file-manager stand-in for tests: owns org.freedesktop.FileManager1 on
the session bus and writes each ShowItems call as one line to LOG:
"ShowItems <uri> <uri>... | <startup id>". Run with Debian's /usr/bin/python3."""
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

NAME = "org.freedesktop.FileManager1"


class FileManagerStandIn(dbus.service.Object):
    def __init__(self, bus, log_path):
        super().__init__(bus, "/org/freedesktop/FileManager1")
        self.log_path = log_path

    @dbus.service.method(NAME, in_signature="ass", out_signature="")
    def ShowItems(self, uris, startup_id):
        with open(self.log_path, "a", encoding="utf-8") as log:
            log.write("ShowItems " + " ".join(uris) + " | " + startup_id + "\n")

    @dbus.service.method(NAME, in_signature="ass", out_signature="")
    def ShowFolders(self, uris, startup_id):
        self.ShowItems(uris, startup_id)


def main():
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    stand_in = FileManagerStandIn(bus, sys.argv[1])
    # Owned after the object is exported, so a caller that sees the name finds it.
    name = dbus.service.BusName(NAME, bus, do_not_queue=True)
    GLib.MainLoop().run()
    del stand_in, name


if __name__ == "__main__":
    main()
