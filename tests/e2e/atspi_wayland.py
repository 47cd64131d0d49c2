#!/usr/bin/python3
"""Drives the program natively on Wayland, where nothing outside a client can
press its keys or read its place: through AT-SPI alone. The program starts on
GAME, whose first picture (eq1.bmp) is larger than the window; the labels must
show it scaled, View must grow the window until they say "full size", and the
Exit button must end the program. Prints the window's size before and after
View as "size WxH" lines (the client area, as AT-SPI gives it), failures, and
"N passed, N failed". Usage: atspi_wayland.py VANTREL GAME PICTURE_W PICTURE_H"""
import os
import subprocess
import sys
import tempfile
import time

import pyatspi

from atspi_common import find_window, report, until, walk

vantrel, game, width, height = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
said = tempfile.TemporaryFile()
program = subprocess.Popen([vantrel, "-p", game], env=dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1"),
                           stdout=subprocess.DEVNULL, stderr=said)
results = []


def preview(window):
    """The preview label's text, once it names a picture."""
    found = [n.name for n in walk(window) if n.getRole() == pyatspi.ROLE_LABEL and n.name.startswith("Preview: ")]
    return found[0] if found else None


def button(window, caption):
    found = [n for n in walk(window) if n.getRole() == pyatspi.ROLE_PUSH_BUTTON and n.name == caption]
    return found[0] if found else None


def size(window):
    box = window.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
    return box.width, box.height


def ended(seconds=20):
    """Whether the program ends by itself within the deadline."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if program.poll() is not None:
            return True
        time.sleep(0.05)
    return program.poll() is not None


window = until(lambda: find_window() if find_window() is not None and find_window().name == "Lumivale 1.3" else None)
results.append(("the window reaches AT-SPI as 'Lumivale 1.3'", window is not None))
if window is not None:
    scaled = until(lambda: preview(window) if (preview(window) or "").startswith("Preview: eq1.bmp (scaled to ") else None)
    results.append((f"the first picture shows, scaled (labels say {preview(window)!r})", scaled is not None))
    before = size(window)
    print("size %dx%d" % before)
    view = until(lambda: button(window, "View") if button(window, "View") is not None
                 and button(window, "View").getState().contains(pyatspi.STATE_ENABLED) else None)
    results.append(("View is offered for a picture larger than the view", view is not None))
    if view is not None:
        view.queryAction().doAction(0)
        whole = f"Preview: eq1.bmp (full size {width}x{height})"
        shown = until(lambda: preview(window) == whole)
        results.append((f"View shows it at full size (labels say {preview(window)!r})", shown))
        after = until(lambda: size(window) if size(window) != before else None)
        print("size %dx%d" % size(window))
        results.append((f"and the window grew for it (from {before} to {size(window)})",
                        after is not None and after[0] > before[0] and after[1] > before[1]))
    exit_button = button(window, "Exit")
    results.append(("there is an Exit button", exit_button is not None))
    if exit_button is not None:
        exit_button.queryAction().doAction(0)
        results.append(("Exit ends the program", ended()))
if program.poll() is None:
    program.kill()
program.wait()  # gone, its single-instance mark with it
said.seek(0)
results.append((f"it ended normally (code {program.returncode}, said {said.read().decode(errors='replace').strip()!r})",
                program.returncode == 0))
report(results, "Wayland")
