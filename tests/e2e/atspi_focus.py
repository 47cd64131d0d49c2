#!/usr/bin/python3
"""Listens as a screen reader does while the program starts with -t on an
empty store and opens the folder picker at once: the focus goes to the
picture list as the window comes up and then into the picker's tree, with no
other control (Scale, the first of the tab order, was heard before) between.
Usage: atspi_focus.py VANTREL. Prints failures and "N passed, N failed"."""
import os
import subprocess
import sys

import pyatspi

from atspi_common import report
from gi.repository import GLib

heard = []  # the controls that took the focus, in order, as (role, name)


def listen(event):
    if event.detail1 != 1:
        return
    role = event.source.getRole()
    # The tree names its current cell with it; the cell is not a control of its own.
    if role == pyatspi.ROLE_TABLE_CELL:
        return
    heard.append((event.source.getRoleName(), event.source.name))
    if role == pyatspi.ROLE_TREE:
        pyatspi.Registry.stop()


pyatspi.Registry.registerEventListener(listen, "object:state-changed:focused")
program = subprocess.Popen([sys.argv[1], "-t"], env=dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1"),
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
# A deadline for a program that never gets there; the tree's focus ends it sooner.
GLib.timeout_add_seconds(30, pyatspi.Registry.stop)
pyatspi.Registry.start()
program.kill()
program.wait()  # gone, its single-instance mark with it, before the next scenario starts one

report([
    ("the list, then the picker's tree", heard == [("list", "Picture list"), ("tree", "Folders")]),
], f"focus, heard {heard}")
