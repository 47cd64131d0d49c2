"""What the AT-SPI listeners and readers of the end-to-end suite share."""
import sys
import time

import pyatspi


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


def report(results, tag):
    """Prints each failed (what, held) pair and "N passed, N failed", and exits with the outcome."""
    passed = failed = 0
    for what, held in results:
        if held:
            passed += 1
        else:
            failed += 1
            print(f"FAIL [{tag}]: {what}")
    print(f"{passed} passed, {failed} failed")
    sys.exit(0 if failed == 0 else 1)
