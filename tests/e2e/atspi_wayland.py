#!/usr/bin/python3
"""Drives the program natively on Wayland, where nothing outside a client can
press its keys or read its place: through AT-SPI alone. The program starts on
GAME, whose first picture (eq1.bmp) the labels must name. Then, by the step
asked for:
  view W H   the picture, larger than the window, must show scaled, and View
             must grow the window until the labels say "full size WxH";
  wide W     the window must come to be W wide inside (maximised, say).
Last, the Exit button must end the program. Prints the window's size at the
start and after the step as "size WxH" lines (the client area, as AT-SPI
gives it), failures, and "N passed, N failed".
Usage: atspi_wayland.py VANTREL GAME view W H | atspi_wayland.py VANTREL GAME wide W"""
import os
import subprocess
import sys
import tempfile
import time

import pyatspi

from atspi_common import TITLE, find_window, report, until, walk

vantrel, game, step, numbers = sys.argv[1], sys.argv[2], sys.argv[3], [int(n) for n in sys.argv[4:]]
said = tempfile.TemporaryFile()
program = subprocess.Popen([vantrel, "-p", game], env=dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1"),
                           stdout=subprocess.DEVNULL, stderr=said)
results = []


def main_window():
    window = find_window()
    return window if window is not None and window.name == TITLE else None


def preview(window):
    """The preview label's text, once it names a picture."""
    found = [n.name for n in walk(window) if n.getRole() == pyatspi.ROLE_LABEL and n.name.startswith("Preview: ")]
    return found[0] if found else ""


def enabled_button(window, caption):
    found = [n for n in walk(window) if n.getRole() == pyatspi.ROLE_PUSH_BUTTON and n.name == caption
             and n.getState().contains(pyatspi.STATE_ENABLED)]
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


window = until(main_window)
results.append((f"the window reaches AT-SPI as '{TITLE}'", window is not None))
if window is not None:
    shown = until(lambda: preview(window).startswith("Preview: eq1.bmp ("))
    results.append((f"the first picture shows (labels say {preview(window)!r})", shown))
    start = size(window)
    print("size %dx%d" % start)
    if step == "view":
        results.append((f"scaled to the window (labels say {preview(window)!r})",
                        preview(window).startswith("Preview: eq1.bmp (scaled to ")))
        view = until(lambda: enabled_button(window, "View"))
        results.append(("View is offered for a picture larger than the view", view is not None))
        if view is not None:
            view.queryAction().doAction(0)
            whole = "Preview: eq1.bmp (full size %dx%d)" % tuple(numbers)
            shown = until(lambda: preview(window) == whole)
            results.append((f"View shows it at full size (labels say {preview(window)!r})", shown))
            grown = until(lambda: size(window)[0] > start[0] and size(window)[1] > start[1])
            results.append((f"and the window grew for it (from {start} to {size(window)})", grown))
    elif step == "wide":
        wide = until(lambda: size(window)[0] == numbers[0])
        results.append((f"the window comes to be {numbers[0]} wide inside (from {start} to {size(window)})", wide))
    else:
        results.append((f"a step this script knows (got {step!r})", False))
    print("size %dx%d" % size(window))
    exit_button = enabled_button(window, "Exit")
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
