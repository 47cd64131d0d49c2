#!/usr/bin/python3
"""Reads the gallery as a screen reader does: the program starts on GAME (its
pictures eq1.bmp ... eq5.bmp, 320x200), Ctrl+G shows the gallery, which must be
a list named "Gallery" whose items are named after the files and described by
their picture's facts; then three thumbnails are selected and Delete's one
question must name the count. Escape answers it: nothing is deleted.
Usage: atspi_gallery.py VANTREL GAME. Prints failures and "N passed, N failed"."""
import os
import subprocess
import sys

import pyatspi

from atspi_common import find_window, report, until, walk


def gallery():
    window = find_window()
    if window is None:
        return None
    lists = [n for n in walk(window) if n.getRole() == pyatspi.ROLE_LIST and n.name == "Gallery"
             and n.getState().contains(pyatspi.STATE_SHOWING)]
    return lists[0] if lists else None


def question():
    for app in pyatspi.Registry.getDesktop(0):
        if app is None or app.name != "vantrel":
            continue
        for window in app:
            if window is not None and window.name == "Confirm":
                labels = [n.name for n in walk(window) if n.getRole() == pyatspi.ROLE_LABEL and n.name]
                if labels:
                    return labels
    return None


def keys(*names):
    subprocess.run(["xdotool", "key", "--clearmodifiers", *names], check=False)


program = subprocess.Popen([sys.argv[1], "-p", sys.argv[2]], env=dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1"),
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
results = []
try:
    shown = until(lambda: [n for n in walk(find_window()) if n.getRole() == pyatspi.ROLE_LABEL
                           and n.name.startswith("Preview: eq1.bmp")] if find_window() else None)
    results.append(("the window shows its first picture", bool(shown)))
    keys("ctrl+g")
    grid = until(gallery)
    results.append(("Ctrl+G shows a list named Gallery", bool(grid)))
    if grid:
        items = [grid[i] for i in range(grid.childCount) if grid[i] is not None]
        names = [item.name for item in items]
        results.append((f"its items are named after the files (got {names[:6]})",
                        names[:5] == ["eq1.bmp", "eq2.bmp", "eq3.bmp", "eq4.bmp", "eq5.bmp"]))
        described = [item.description for item in items[:5]]
        results.append((f"each is described by its picture's facts, in plain text (got {described})",
                        all(d and "320" in d and "200" in d and "<" not in d for d in described)))
        keys("shift+Right", "shift+Right", "Delete")
        asked = until(question)
        results.append((f"Delete asks once, naming the count (got {asked})",
                        bool(asked) and "Delete 3 screenshots?" in asked))
        keys("Escape")
        results.append(("No keeps all five", until(lambda: question() is None, 10) and
                        all(os.path.exists(os.path.join(sys.argv[2], "Screenshots", f"eq{i}.bmp")) for i in range(1, 6))))
finally:
    program.kill()
    program.wait()  # gone, its single-instance mark with it, before the next scenario starts one
report(results, "the gallery as a screen reader reads it")
