#!/usr/bin/python3
"""Reads the running program through AT-SPI, as a screen reader does, and
checks what it finds. Usage: atspi_check.py EXPECTED_STATUS_TEXT
Prints one line per failure and ends with "N passed, N failed"."""
import subprocess
import sys

import pyatspi

from atspi_common import TITLE, until, walk

expected_status = sys.argv[1]
passed = failed = 0


def check(what, condition):
    global passed, failed
    if condition:
        passed += 1
    else:
        failed += 1
        print("FAIL [screen reader]: " + what)


def frame():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == "vantrel":
            for child in app:
                if child is not None and child.getRole() == pyatspi.ROLE_FRAME and child.name == TITLE:
                    return child
    return None


def by_role(root, role):
    return [n for n in walk(root) if n.getRole() == role]


window = until(frame)
check(f"the window is a frame named '{TITLE}'", window is not None)
if window is None:
    print(f"{passed} passed, {failed} failed")
    sys.exit(1)

bars = by_role(window, pyatspi.ROLE_STATUS_BAR)
check("one status bar", len(bars) == 1)
if bars:
    status = until(lambda: bars[0] if bars[0].name == expected_status else None)
    check(f"the status bar's name is its message (got {bars[0].name!r})", status is not None)
    text = bars[0].queryText()
    check("and so is its text", text.getText(0, -1) == expected_status)

scroll_bars = by_role(window, pyatspi.ROLE_SCROLL_BAR)
names = sorted(n.name for n in scroll_bars)
check(f"the scroll bars are named (got {names})",
      names == ["Horizontal position of the picture", "Vertical position of the picture"])

# The view is the panel that holds the scroll bars: at the design size of
# 640x480 outer, under openbox's frame of 1, 1, 20, 5, it is 408x304.
if scroll_bars:
    view = scroll_bars[0].parent.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    check(f"the view is 408x304 at the design size (got {view.width}x{view.height})",
          (view.width, view.height) == (408, 304))

lists = by_role(window, pyatspi.ROLE_LIST)
check("one list", len(lists) == 1)
if lists:
    picture_list = lists[0]
    labels = [t.name for r in picture_list.getRelationSet() if r.getRelationType() == pyatspi.RELATION_LABELLED_BY
              for t in (r.getTarget(i) for i in range(r.getNTargets()))]
    check(f"the list is labelled by its label (got {labels})", len(labels) == 1 and labels[0].startswith("Picture:"))
    items = [picture_list.getChildAtIndex(i) for i in range(picture_list.childCount)]
    check("its entries are list items", items and all(i.getRole() == pyatspi.ROLE_LIST_ITEM for i in items))
    second = [i for i in items if i.name == "eq2.bmp"]
    check("the second entry is there", len(second) == 1)
    # What the entry's tooltip says, to a screen reader its description: the
    # size from the headers, the bytes (54 + 320 * 200 * 3) and a date.
    facts = "320 \u00d7 200 \u00b7 192.1 kB \u00b7 "
    check(f"an entry's description gives its size, bytes and date (got {items[0].description!r})",
          items and items[0].description.startswith(facts) and len(items[0].description) > len(facts) + 5)
    images = by_role(window, pyatspi.ROLE_IMAGE)
    check(f"the picture is an image named after its file (got {[n.name for n in images]})",
          [n.name for n in images] == ["eq1.bmp"])
    if second:
        action = second[0].queryAction()
        check("an entry has an action", action.nActions >= 1)
        action.doAction(0)
        preview = until(lambda: [n for n in by_role(window, pyatspi.ROLE_LABEL) if n.name.startswith("Preview: eq2.bmp")])
        check("the entry's action selects it and shows its picture", bool(preview))
        check("and the image is named after it", until(lambda: [n.name for n in by_role(window, pyatspi.ROLE_IMAGE)] == ["eq2.bmp"]))
        check("and the entry reads as selected",
              until(lambda: second[0].getState().contains(pyatspi.STATE_SELECTED)))

# Ctrl+wheel over the picture zooms it, a step a notch; Ctrl+0 gives it back
# to Scale. 320x200 fits the view, so the first step is 150%.
def preview_label():
    found = [n for n in by_role(window, pyatspi.ROLE_LABEL) if n.name.startswith("Preview: eq2.bmp")]
    return found[0].name if found else None


images = by_role(window, pyatspi.ROLE_IMAGE)
before = preview_label()
check(f"the preview label is there before a zoom (got {before!r})", before is not None)
if images and before:
    box = images[0].queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    subprocess.run(["xdotool", "mousemove", str(box.x + 40), str(box.y + 40), "keydown", "ctrl", "click", "4",
                    "keyup", "ctrl"], check=False)
    zoomed = until(lambda: preview_label() == "Preview: eq2.bmp (zoomed to 150%)")
    check(f"Ctrl+wheel over the picture zooms it (got {preview_label()!r})", zoomed)
    subprocess.run(["xdotool", "key", "--clearmodifiers", "ctrl+0"], check=False)
    check(f"Ctrl+0 gives it back to Scale (got {preview_label()!r}, was {before!r})",
          until(lambda: preview_label() == before))

print(f"{passed} passed, {failed} failed")
sys.exit(0 if failed == 0 else 1)
