#!/usr/bin/python3
"""Prints, one per line, the names of the labels in the program's window whose
name is CAPTION, as a screen reader reads them; waits up to 20 s for it.
Usage: atspi_read.py CAPTION"""
import sys
import time

import pyatspi

from atspi_common import walk

caption = sys.argv[1]


deadline = time.monotonic() + 20
while time.monotonic() < deadline:
    for app in pyatspi.Registry.getDesktop(0):
        if app is None or app.name != "vantrel":
            continue
        for window in app:
            if window is not None and window.name == caption:
                labels = [n.name for n in walk(window) if n.getRole() == pyatspi.ROLE_LABEL and n.name]
                if labels:
                    print("\n".join(labels))
                    sys.exit(0)
    time.sleep(0.05)
sys.exit(1)
