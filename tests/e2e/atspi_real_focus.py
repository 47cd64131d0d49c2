#!/usr/bin/python3
"""Listens as a screen reader does while Next holds the keyboard focus and a
new screenshot arrives in the picture folder: no entry of the list may be
heard taking the focus, since the keyboard never went there. The program
starts on GAME (eq2.bmp and eq3.bmp); the listener focuses Next, writes
eq1.bmp and eq4.bmp with MAKEBMP once the focus is heard there, and ends when
the list holds both and Scale, focused after, is heard.
Usage: atspi_real_focus.py VANTREL GAME MAKEBMP. Prints failures and "N passed, N failed"."""
import os
import subprocess
import sys

import pyatspi

from atspi_common import find_window, report, walk
from gi.repository import GLib

game, makebmp = sys.argv[2], sys.argv[3]
heard = []  # (role, name) of whatever is heard taking the focus, once Next has it
state = {"window": None, "first": None, "written": False, "done": False}


def find(role, name):
    window = state["window"]
    for node in walk(window) if window is not None else []:
        if node.getRole() == role and node.name.startswith(name):
            return node
    return None


def step():
    # Polled until the window shows its first picture; then Next is focused.
    state["window"] = find_window()
    if state["window"] is None or find(pyatspi.ROLE_LABEL, "Preview: eq2.bmp") is None:
        return True
    state["first"] = find(pyatspi.ROLE_PUSH_BUTTON, "Next")
    if state["first"] is None:
        return True
    state["first"].queryComponent().grabFocus()
    return False


def arrived():
    # Polled until the list holds the two new entries; Scale's focus, heard
    # after every event the arrival sent, ends the listening.
    lists = [n for n in walk(state["window"]) if n.getRole() == pyatspi.ROLE_LIST]
    if not lists or lists[0].childCount < 4:
        return True
    find(pyatspi.ROLE_CHECK_BOX, "Scale").queryComponent().grabFocus()
    return False


def listen(event):
    if not event.detail1 or state["done"]:
        return
    if not state["written"]:
        if state["first"] is not None and event.source == state["first"]:
            state["written"] = True
            for name, colour in (("eq1.bmp", "FF0000"), ("eq4.bmp", "0000FF")):
                subprocess.run([makebmp, os.path.join(game, "Screenshots", name), "320", "200", colour], check=True)
            GLib.timeout_add(50, arrived)
        return
    if event.source.getRole() == pyatspi.ROLE_CHECK_BOX:
        state["done"] = True
        pyatspi.Registry.stop()
        return
    heard.append((event.source.getRoleName(), event.source.name))


pyatspi.Registry.registerEventListener(listen, "object:state-changed:focused")
program = subprocess.Popen([sys.argv[1], "-p", game], env=dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1"),
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
GLib.timeout_add(50, step)
GLib.timeout_add_seconds(30, pyatspi.Registry.stop)  # a deadline for a program that never gets there
pyatspi.Registry.start()
program.kill()
program.wait()  # gone, its single-instance mark with it, before the next scenario starts one

report([
    ("the new screenshots arrived and Scale was heard after them", state["done"]),
    (f"nothing took the focus meanwhile (heard {heard})", heard == []),
], "focus follows the keyboard")
