#!/usr/bin/python3
"""Listens as a screen reader does while the selection moves in the picture
list: the program starts on GAME, the listener moves the focus to a button and
back and presses Down in the list, and each state-changed:selected event must
say what the change really is (the new entry selected, the old one no longer). Also reads the Preview label's
description, which must be plain text. Usage: atspi_selection.py VANTREL GAME.
Prints failures and "N passed, N failed"."""
import os
import subprocess
import sys

import pyatspi

from atspi_common import find_window, report, walk
from gi.repository import GLib

heard = []  # (entry name, selected) as each event says
state = {"list": None, "pressed": False, "description": None}


def step():
    # Polled from the loop until the window is there with its first picture shown.
    window = find_window()
    if window is None:
        return True
    labels = [n for n in walk(window) if n.getRole() == pyatspi.ROLE_LABEL and n.name.startswith("Preview: eq1.bmp")]
    lists = [n for n in walk(window) if n.getRole() == pyatspi.ROLE_LIST]
    if not labels or not lists:
        return True
    buttons = [n for n in walk(window) if n.getRole() == pyatspi.ROLE_PUSH_BUTTON and n.getState().contains(pyatspi.STATE_SENSITIVE)]
    if not buttons:
        return True
    state["description"] = labels[0].description
    state["list"] = lists[0]
    # Events the program sent before the answers to these calls (the first
    # entry's selection at start among them) may not be heard yet. A button's
    # focus, heard, comes after all of them: only then is Down pressed.
    state["marker"] = buttons[0]
    buttons[0].queryComponent().grabFocus()
    return False


def marked(event):
    if state["pressed"] or state.get("marker") is None or event.source != state["marker"] or not event.detail1:
        return
    state["list"].queryComponent().grabFocus()
    pyatspi.Registry.generateKeyboardEvent(116, None, pyatspi.KEY_PRESSRELEASE)  # Down
    state["pressed"] = True


def listen(event):
    if not state["pressed"] or event.source.getRole() != pyatspi.ROLE_LIST_ITEM:
        return
    heard.append((event.source.name, bool(event.detail1)))
    if any(name == "eq2.bmp" for name, _ in heard) and any(name == "eq1.bmp" for name, _ in heard):
        pyatspi.Registry.stop()


pyatspi.Registry.registerEventListener(listen, "object:state-changed:selected")
pyatspi.Registry.registerEventListener(marked, "object:state-changed:focused")
program = subprocess.Popen([sys.argv[1], "-p", sys.argv[2]], env=dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1"),
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
GLib.timeout_add(50, step)
GLib.timeout_add_seconds(30, pyatspi.Registry.stop)  # a deadline for a program that never gets there
pyatspi.Registry.start()
program.kill()
program.wait()  # gone, its single-instance mark with it, before the next scenario starts one

description = state["description"]
report([
    (f"the Preview label's description is plain text (got {description!r})",
     description is not None and description != "" and "<" not in description),
    (f"the new entry is heard selected (heard {heard})", ("eq2.bmp", True) in heard and ("eq2.bmp", False) not in heard),
    (f"the old entry is heard deselected (heard {heard})", ("eq1.bmp", False) in heard and ("eq1.bmp", True) not in heard),
], "selection events")
