#!/usr/bin/python3
"""Answers the program's save dialog named CAPTION as a person would: prints
the proposed file name, then for each FOLDER opens it by a double click on
its row in the dialog's detail view (".." goes up a level), types NAME over
the proposed one when given, then presses Save.
With --size, prints next what the size box shows as the dialog opens, goes
to the box by its mnemonic (Alt+Z) and says "the size box" once the focus is
there, then chooses SIZE with the arrow keys when it is one of the box's
list, or types it over the box's text when it is not.
Waits up to 20 s for each thing to appear.
Usage: atspi_save.py CAPTION [--size SIZE] [--name NAME] FOLDER..."""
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


def keys(*names):
    subprocess.run(["xdotool", "key", "--clearmodifiers", *names], check=True)


def shown(box):
    """The text an editable combo box shows: its line's."""
    line = next(n for n in walk(box) if n.getRole() == pyatspi.ROLE_TEXT)
    return line.queryText().getText(0, -1)


def focused():
    """the focus"""
    return next((n for n in walk(wait_for(dialog)) if n.getState().contains(pyatspi.STATE_FOCUSED)), None)


def labelled(label):
    """The node the label LABEL names, by its relation: on Linux Qt names a
    combo box by the text it shows, and its label by the relation."""
    for relation in named(pyatspi.ROLE_LABEL, label).getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABEL_FOR:
            return relation.getTarget(0)
    sys.exit(f"{label!r} labels nothing")


def choose_size(size):
    box = labelled("Size:")
    if box.getRole() != pyatspi.ROLE_COMBO_BOX:
        sys.exit(f"'Size:' labels a {box.getRoleName()}")
    print(shown(box))
    keys("alt+z")
    wait_for(lambda: next((n for n in [focused()] if n is not None and (n == box or n.parent == box)), None))
    print("the size box")
    listed = box.getChildAtIndex(0)
    items = [listed.getChildAtIndex(i).name for i in range(listed.childCount)]
    if size in items:
        steps = items.index(size) - items.index(shown(box))
        if steps:
            keys(*["Down" if steps > 0 else "Up"] * abs(steps))
    else:
        keys("ctrl+a")
        subprocess.run(["xdotool", "type", "--delay", "20", size], check=True)
    wait_for(lambda: True if shown(box) == size else None)


caption = sys.argv[1]
folders = sys.argv[2:]
name = None
size = None
if folders[:1] == ["--size"]:
    size, folders = folders[1], folders[2:]
if folders[:1] == ["--name"]:
    name, folders = folders[1], folders[2:]
field = named(pyatspi.ROLE_TEXT, "File name:")
print(field.queryText().getText(0, -1))
if size is not None:
    choose_size(size)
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
