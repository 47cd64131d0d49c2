"""The program as a screen reader meets it: AT-SPI listeners, each in a
session bus of its own with the accessibility bus started before the
program, so the program finds it."""
import pytest

from conftest import outcome_lines
from desktop import HERE

FIVE = ("eq1.bmp:320:200:FF0000", "eq2.bmp:320:200:00FF00", "eq3.bmp:320:200:0000FF", "eq4.bmp:320:200:FFFF00",
        "eq5.bmp:320:200:00FFFF")


def test_screen_reader(desk):
    game = desk.make_game("a11y", *FIVE[:2])
    desk.store_game(game)
    # -t without a test folder sets a warning.
    code, said = desk.on_bus_script('''
      /usr/bin/python3 -c "import pyatspi; pyatspi.Registry.getDesktop(0).childCount" 2>/dev/null
      QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$0" -t >/dev/null 2>&1 &
      app=$!
      /usr/bin/python3 "$1" " WARNING: EverQuest Test directory not found!"
      code=$?
      kill "$app"; wait "$app"
      exit $code''', desk.vantrel, HERE / "atspi_check.py")
    assert code == 0, f"the window reads as it should to a screen reader ({outcome_lines(said)})"


# Each listener: its script, what it shows, and the game it is given (none: -t on an empty store).
LISTENERS = [
    ("status messages reach a screen reader", "atspi_events.py", "each message is heard", None),
    ("the focus as a screen reader hears it", "atspi_focus.py", "one move into the picker", None),
    ("the selection as a screen reader hears it", "atspi_selection.py", "each change is heard as it is", FIVE[:2]),
    ("the focus a screen reader hears is the keyboard's", "atspi_real_focus.py",
     "no entry heard focused while Next has the focus", ("eq2.bmp:320:200:FF0000", "eq3.bmp:320:200:00FF00")),
    ("the gallery as a screen reader reads it", "atspi_gallery.py",
     "a list named Gallery, its thumbnails by their files, Delete's question by the count", FIVE),
    ("the context menu as a screen reader reaches it", "atspi_menu.py",
     "a popup menu the application holds, its items read and pressed, counted in the gallery", FIVE[:3]),
]


@pytest.mark.parametrize("script, what, pictures", [row[1:] for row in LISTENERS], ids=[row[0] for row in LISTENERS])
def test_listener(desk, script, what, pictures):
    args = []
    if pictures is not None:
        args.append(desk.make_game("game", *pictures))
    if script == "atspi_real_focus.py":
        args.append(desk.build["makebmp"])
    code, said = desk.listener(script, *args)
    assert code == 0, f"{what} ({outcome_lines(said)})"
