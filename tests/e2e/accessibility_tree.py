#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# Reads Vexel's accessibility tree through the real AT-SPI bus, as a screen
# reader does.
#
#   accessibility_tree.py has ROLE=PATTERN...
#       every pair names a control of the program, by its role and a regular
#       expression its accessible name matches; waits up to 10 s for them.
#   accessibility_tree.py menu WINDOW ROLE=PATTERN...
#       opens the menu of the X window WINDOW with Shift+F10, steps onto its
#       first entry, and checks the entries of the menu that took the focus.
#       Menus are windows of their own that the tree does not list; a screen
#       reader learns of them from the focus, and so does this.
#
# Exits 1 with what is missing and what was found.
import re
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

PROGRAM = "vexel"


def wanted(pairs):
    result = []
    for pair in pairs:
        role, _, pattern = pair.partition("=")
        result.append((role, re.compile(pattern)))
    return result


def program():
    for application in pyatspi.Registry.getDesktop(0):
        if application is not None and application.name == PROGRAM:
            return application
    return None


def controls(root):
    found = []
    stack = [root]
    while stack:
        node = stack.pop()
        try:
            found.append((node.getRoleName(), node.name or ""))
            stack.extend(child for child in node if child is not None)
        except Exception:
            # A node that went away while it was read.
            continue
    return found


def missing(expected, found):
    return [(role, pattern.pattern) for role, pattern in expected
            if not any(r == role and pattern.search(name) for r, name in found)]


def report(lacking, found):
    print("missing: " + ", ".join(f"{role}={pattern}" for role, pattern in lacking))
    print("found:\n" + "\n".join(f"  {role}: {name!r}" for role, name in found if name))
    return 1


def has(pairs):
    expected = wanted(pairs)
    found = []
    lacking = expected
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        application = program()
        found = controls(application) if application is not None else []
        lacking = missing(expected, found)
        if not lacking:
            return 0
        time.sleep(0.3)
    return report(lacking, found)


def menu(window, pairs):
    expected = wanted(pairs)
    entries = []

    def focused(event):
        try:
            if event.source.getRoleName() == "menu item" and event.detail1 == 1:
                shown = event.source.parent
                entries.extend((child.getRoleName(), child.name or "")
                               for child in shown if child is not None)
                pyatspi.Registry.stop()
        except Exception:
            pass

    def open_menu():
        subprocess.run(["xdotool", "windowfocus", "--sync", window, "key", "shift+F10"], check=False)
        time.sleep(0.3)
        subprocess.run(["xdotool", "key", "Down"], check=False)
        return False

    pyatspi.Registry.registerEventListener(focused, "object:state-changed:focused")
    GLib.timeout_add(300, open_menu)
    GLib.timeout_add(10000, lambda: pyatspi.Registry.stop())
    pyatspi.Registry.start()
    lacking = missing(expected, entries)
    return report(lacking, entries) if lacking else 0


def main():
    if len(sys.argv) >= 2 and sys.argv[1] == "has":
        return has(sys.argv[2:])
    if len(sys.argv) >= 3 and sys.argv[1] == "menu":
        return menu(sys.argv[2], sys.argv[3:])
    print(__doc__)
    return 2


sys.exit(main())
