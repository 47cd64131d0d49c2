#!/usr/bin/python3
"""Answers the program's save dialog named CAPTION as a person would: prints
the proposed file name, then for each FOLDER opens it by a double click on
its row in the dialog's detail view (".." goes up a level), types NAME over
the proposed one when given, then presses Save.
With --size, prints next what the size box shows as the dialog opens, goes
to the box by its mnemonic (Alt+Z) and says "the size box" once the focus is
there, then chooses SIZE with the arrow keys when it is one of the box's
list, or types it over the box's text when it is not.
With --folder, CAPTION is the folder picker's instead: PATH is typed where a
person types it (a "/" in the tree goes on in the path field) and entered,
KIND is chosen by Alt+A and the arrow keys as SIZE is, then OK is pressed.
Waits up to 20 s for each thing to appear.
Usage: atspi_save.py CAPTION [--size SIZE] [--name NAME] FOLDER...
       atspi_save.py CAPTION --folder PATH --kind KIND [--size SIZE]"""
import subprocess
import sys
import time

import pyatspi

from atspi_common import walk


def wait_for(find, what=None):
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline:
        found = find()
        if found is not None:
            return found
        time.sleep(0.05)
    what = what() if callable(what) else what
    sys.exit(f"timed out looking for {what or find.__doc__ or 'the next folder'}")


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
    """The text a combo box shows: an editable one's line's, else its name."""
    line = next((n for n in walk(box) if n.getRole() == pyatspi.ROLE_TEXT), None)
    return line.queryText().getText(0, -1) if line is not None else box.name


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


def choose(label, key, wanted, reached):
    """Prints what the box LABEL names shows, goes to it by KEY and prints
    REACHED once it has the focus, then makes it show WANTED."""
    box = labelled(label)
    if box.getRole() != pyatspi.ROLE_COMBO_BOX:
        sys.exit(f"{label!r} labels a {box.getRoleName()}")
    print(shown(box))
    keys(key)
    wait_for(lambda: True if any(n.getState().contains(pyatspi.STATE_FOCUSED) for n in walk(box)) else None,
             lambda: f"the focus in the box {label!r} names (at {focused() and focused().name!r})")
    print(reached)
    listed = box.getChildAtIndex(0)
    items = [listed.getChildAtIndex(i).name for i in range(listed.childCount)]
    if wanted in items:
        steps = items.index(wanted) - items.index(shown(box))
        if steps:
            keys(*["Down" if steps > 0 else "Up"] * abs(steps))
    else:
        keys("ctrl+a")
        subprocess.run(["xdotool", "type", "--delay", "20", wanted], check=True)
    wait_for(lambda: True if shown(box) == wanted else None)


def option(flag):
    """The value after FLAG, taken from the arguments, or None."""
    if flag not in folders:
        return None
    at = folders.index(flag)
    value = folders[at + 1]
    del folders[at:at + 2]
    return value


caption = sys.argv[1]
folders = sys.argv[2:]
path, kind, size, name = option("--folder"), option("--kind"), option("--size"), option("--name")
if path is not None:
    # The tree has the focus as the picker opens.
    wait_for(lambda: True if focused() is not None else None, "the focus in the picker")
    subprocess.run(["xdotool", "type", "--delay", "20", path], check=True)
    field = named(pyatspi.ROLE_TEXT, "Folder path")
    wait_for(lambda: True if field.queryText().getText(0, -1) == path else None, "the typed path")
    keys("Return")
    tree = named(pyatspi.ROLE_TREE, "Folders")

    def chosen():
        return [n.name for n in walk(tree) if n.getState().contains(pyatspi.STATE_SELECTED)]
    wait_for(lambda: True if focused() == tree and chosen() == [path.rstrip("/").rsplit("/", 1)[-1]] else None,
             lambda: f"the typed folder chosen in the tree (at {chosen()!r})")
    choose("Copy as:", "alt+a", kind, "the kind box")
    if size is not None:
        choose("Size:", "alt+z", size, "the size box")
    press(named(pyatspi.ROLE_PUSH_BUTTON, "OK"))
    sys.exit()
field = named(pyatspi.ROLE_TEXT, "File name:")
print(field.queryText().getText(0, -1))
if size is not None:
    choose("Size:", "alt+z", size, "the size box")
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
