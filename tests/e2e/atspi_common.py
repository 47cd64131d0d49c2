"""What the AT-SPI listeners and readers of the end-to-end suite share."""
import os
import sys
import time

import pyatspi

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from checklist import report  # noqa: E402,F401  (the listeners take it from here)


# The main window's title, as the build makes it (the suite passes it on).
TITLE = os.environ["LUMIVALE_TITLE"]


def walk(node):
    """The node and everything below it."""
    yield node
    for child in node:
        if child is not None:
            yield from walk(child)


def until(find, seconds=20, hear=False):
    """What find() gives once it gives something, else its last answer at the
    deadline: a deadline, not a pause, decides how long. With hear, the events
    that came meanwhile reach their listeners before each look."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if hear:
            pyatspi.Registry.pumpQueuedEvents()
        found = find()
        if found:
            return found
        time.sleep(0.05)
    return find()


def find_window():
    """The program's main window, or None while it is not there."""
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == "vantrel":
            for child in app:
                if child is not None and child.getRole() == pyatspi.ROLE_FRAME:
                    return child
    return None
