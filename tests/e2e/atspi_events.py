#!/usr/bin/python3
"""Listens as a screen reader does while the program starts with -t on an
empty store: the status line says the test folder was not found, the picker
is cancelled, and the status line says the game folder was not found, with
an error box. Checks that each message reaches the listener as the status
bar's new name and text, and that the error box comes as an alert.
Usage: atspi_events.py VANTREL. Prints failures and "N passed, N failed"."""
import os
import subprocess
import sys

import pyatspi

from atspi_common import report, walk
from gi.repository import GLib

WARNING = " WARNING: EverQuest Test directory not found!"
ERROR = " ERROR: EverQuest directory not found!"
heard = []  # (event type, what it carries) for the status bar, and the alerts shown
status = None


def press(window, caption):
    for node in walk(window):
        if node.getRole() == pyatspi.ROLE_PUSH_BUTTON and node.name == caption:
            node.queryAction().doAction(0)
            return


def listen(event):
    role = event.source.getRole()
    if event.type.startswith("window:activate"):
        if event.source.name == "Browse for Folder":
            press(event.source, "Cancel")
        elif role == pyatspi.ROLE_ALERT:
            heard.append(("alert", event.source.name))
            pyatspi.Registry.stop()
    elif role == pyatspi.ROLE_STATUS_BAR:
        global status
        status = event.source
        # A name change carries no name: by the time it is read the name may
        # already be the next one, so only the count of them tells.
        heard.append((event.type, None if "accessible-name" in event.type else event.any_data))


for kind in ("object:property-change:accessible-name", "object:text-changed", "window:activate"):
    pyatspi.Registry.registerEventListener(listen, kind)
program = subprocess.Popen([sys.argv[1], "-t"], env=dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1"),
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
# A deadline for a program that never gets there; the alert ends it sooner.
GLib.timeout_add_seconds(30, pyatspi.Registry.stop)
pyatspi.Registry.start()
final_name = status.name if status is not None else None
program.kill()
program.wait()  # gone, its single-instance mark with it, before the next scenario starts one

renamed = heard.count(("object:property-change:accessible-name", None))
report([
    ("the warning as inserted text", ("object:text-changed:insert", WARNING) in heard),
    ("the error as inserted text", ("object:text-changed:insert", ERROR) in heard),
    (f"one name change for each message (got {renamed})", renamed == 2),
    (f"the status bar's name is the error (got {final_name!r})", final_name == ERROR),
    ("the error box as an alert", ("alert", "Error") in heard),
], f"status events, heard {heard}")
