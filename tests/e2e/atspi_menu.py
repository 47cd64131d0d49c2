#!/usr/bin/python3
"""Reaches the context menu as a screen reader does: the program starts on
GAME (eq1.bmp, eq2.bmp, eq3.bmp), Shift+F10 opens the menu, which must be a
popup menu among the application's children whose items read as the window's
commands, the keys on its first command that can run (heard as focused); its
"Go to Last Picture" pressed through AT-SPI shows eq3.bmp and closes it. The
Menu key opens it too. In the gallery, which must say it takes several, with
three thumbnails selected its file commands say so, and its "Delete 3
Pictures" pressed asks the one question; Escape answers it, nothing goes.
Usage: atspi_menu.py VANTREL GAME. Prints failures and "N passed, N failed"."""
import os
import subprocess
import sys

import pyatspi

from atspi_common import find_window, report, walk
from atspi_common import until as common_until

heard = []  # names of the menu items heard focused


def on_focus(event):
    try:
        if event.detail1 == 1 and event.source.getRole() == pyatspi.ROLE_MENU_ITEM:
            heard.append(event.source.name)
    except Exception:  # an item gone with its menu before it was asked
        pass


def until(find, seconds=20):
    """As atspi_common's, the focus events heard meanwhile."""
    return common_until(find, seconds, hear=True)


def application():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == "vantrel":
            return app
    return None


def menu():
    """The context menu where a screen reader walking from the application finds it."""
    app = application()
    if app is None:
        return None
    menus = [c for c in app if c is not None and c.getRole() == pyatspi.ROLE_POPUP_MENU]
    return menus[0] if menus else None


def items(popup):
    return {i.name: i for i in popup if i is not None and i.getRole() == pyatspi.ROLE_MENU_ITEM}


def press(item):
    action = item.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    action.doAction(names.index("Press"))


def preview(name):
    window = find_window()
    return window is not None and any(n.getRole() == pyatspi.ROLE_LABEL and n.name.startswith(f"Preview: {name}")
                                      for n in walk(window))


def question():
    app = application()
    for window in app if app is not None else []:
        if window is not None and window.name == "Confirm":
            return [n.name for n in walk(window) if n.getRole() == pyatspi.ROLE_LABEL and n.name]
    return None


def keys(*names):
    subprocess.run(["xdotool", "key", "--clearmodifiers", *names], check=False)


pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
program = subprocess.Popen([sys.argv[1], "-p", sys.argv[2]], env=dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1"),
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
results = []
designed = ["Go to First Picture", "Go Back to Previous Picture", "Go to Next Picture", "Go to Last Picture",
            "View Picture at Max Size", "Launch default Bitmap Editor", "Copy Picture to Folder",
            "Move Picture to Folder", "Delete Picture", "Follow New Screenshots", "Choose Game Folder...",
            "Show Gallery", "Show in File Manager"]
try:
    results.append(("the window shows its first picture", bool(until(lambda: preview("eq1.bmp")))))
    results.append(("no menu among the application's children while it is closed", menu() is None))
    keys("shift+F10")
    popup = until(menu)
    results.append(("Shift+F10 opens a popup menu that the application holds", popup is not None))
    if popup is not None:
        found = items(popup)
        results.append((f"its items read as the window's commands (got {list(found)})", list(found) == designed))
        results.append((f"the keys are on Next, heard as focused (heard {heard})",
                        bool(until(lambda: "Go to Next Picture" in heard))))
        results.append(("First is off at the first picture",
                        not found["Go to First Picture"].getState().contains(pyatspi.STATE_SENSITIVE)))
        press(found["Go to Last Picture"])
        results.append(("its Last pressed by the screen reader shows the last picture",
                        bool(until(lambda: preview("eq3.bmp")))))
        results.append(("and closes the menu", bool(until(lambda: menu() is None))))
    heard.clear()
    keys("Menu")
    opened = bool(until(lambda: menu() is not None and "Go to First Picture" in heard))
    results.append((f"the Menu key opens it on its first command that can run (heard {heard})", opened))
    keys("Escape")
    results.append(("Escape closes it", opened and bool(until(lambda: menu() is None))))
    keys("ctrl+g")
    gallery = until(lambda: [n for n in walk(find_window()) if n.getRole() == pyatspi.ROLE_LIST and n.name == "Gallery"
                             and n.getState().contains(pyatspi.STATE_SHOWING)])
    results.append(("Ctrl+G shows the gallery", bool(gallery)))
    if gallery:
        results.append(("which says several can be selected",
                        gallery[0].getState().contains(pyatspi.STATE_MULTISELECTABLE)))
        keys("shift+Left", "shift+Left", "shift+F10")
        popup = until(menu)
        found = items(popup) if popup is not None else {}
        counted = [n for n in found if "3 Pictures" in n]
        results.append((f"with three selected the file commands say so (got {counted})",
                        counted == ["Copy 3 Pictures to Folder", "Move 3 Pictures to Folder", "Delete 3 Pictures"]))
        if "Delete 3 Pictures" in found:
            press(found["Delete 3 Pictures"])
            asked = until(question)
            results.append((f"its Delete pressed asks once for the three (got {asked})",
                            bool(asked) and "Delete 3 screenshots?" in asked))
            keys("Escape")
            results.append(("No keeps all three", bool(until(lambda: question() is None, 10)) and all(
                os.path.exists(os.path.join(sys.argv[2], "Screenshots", f"eq{i}.bmp")) for i in range(1, 4))))
finally:
    program.kill()
    program.wait()  # gone, its single-instance mark with it, before the next scenario starts one
report(results, "the context menu as a screen reader reaches it")
