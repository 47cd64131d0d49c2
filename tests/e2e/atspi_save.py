#!/usr/bin/python3
"""Answers the program's save dialog named CAPTION as a person would: prints
the proposed file name, then for each FOLDER opens it by a double click on
its row in the dialog's detail view (".." goes up a level), types NAME over
the proposed one when given, then presses Save.
Waits up to 20 s for each thing to appear.
Usage: atspi_save.py CAPTION [--name NAME] FOLDER..."""
import subprocess
import sys
import time

import pyatspi

from atspi_common import walk


def wait_for(find):
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline:
        found = find()
        if found is not None:
            return found
        time.sleep(0.05)
    sys.exit(f"timed out looking for {find.__doc__ or 'the next folder'}")


def dialog():
    """the dialog"""
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == "vantrel":
            for window in app:
                if window is not None and window.name == caption and window.getRole() == pyatspi.ROLE_DIALOG:
                    return window
    return None


def named(role, name):
    def find():
        for node in walk(wait_for(dialog)):
            if node.getRole() == role and node.name == name and node.getState().contains(pyatspi.STATE_SHOWING):
                return node
        return None
    find.__doc__ = f"{name!r}"
    return wait_for(find)


def look_in():
    return next(n for n in walk(wait_for(dialog)) if n.getRole() == pyatspi.ROLE_COMBO_BOX and n.name.startswith("/")).name


def press(node):
    node.queryAction().doAction(0)


caption = sys.argv[1]
folders = sys.argv[2:]
name = None
if folders[:1] == ["--name"]:
    name, folders = folders[1], folders[2:]
field = named(pyatspi.ROLE_TEXT, "File name:")
print(field.queryText().getText(0, -1))
for folder in folders:
    before = look_in()
    if folder == "..":
        press(named(pyatspi.ROLE_PUSH_BUTTON, "Parent Directory"))
    else:
        box = named(pyatspi.ROLE_TABLE_CELL, folder).queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        subprocess.run(["xdotool", "mousemove", str(box.x + box.width // 2), str(box.y + box.height // 2),
                        "click", "--repeat", "2", "--delay", "80", "1"], check=True)
    wait_for(lambda: True if look_in() != before else None)
if name is not None:
    field.queryEditableText().setTextContents(name)
    wait_for(lambda: True if field.queryText().getText(0, -1) == name else None)
press(named(pyatspi.ROLE_PUSH_BUTTON, "Save"))
