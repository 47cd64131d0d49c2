"""Natively on Wayland: weston's headless compositor, and the program on Qt's
Wayland platform, with no X display to fall back on. Nothing outside a
Wayland client can press its keys or learn its place, so AT-SPI drives it and
reads it; what it stored shows the rest. The window cannot know where it
stands there: a close keeps the stored place, and stores the size View gave
it; a window stored maximised opens maximised, and its close keeps the normal
place and size."""
import os
import re

from conftest import outcome_lines
from desktop import HERE


def on_wayland(desk, weston, game, *step):
    """atspi_wayland.py's STEP: (code, output, the client sizes it read at the start and after the step)."""
    env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
    env.update(WAYLAND_DISPLAY=weston, QT_QPA_PLATFORM="wayland")
    code, said = desk.on_bus_script('''
      /usr/bin/python3 -c "import pyatspi; pyatspi.Registry.getDesktop(0).childCount" 2>/dev/null
      exec /usr/bin/python3 "$@"''', "_", HERE / "atspi_wayland.py", desk.vantrel, game, *step, env=env)
    sizes = [tuple(int(n) for n in m) for m in re.findall(r"^size (\d+)x(\d+)$", said, re.MULTILINE)]
    return code, said, sizes


def placement(desk):
    v = {k: desk.value_of("user.reg", k) for k in ("Left", "Top", "Width", "Height", "Maximised")}
    return f'{v["Left"]},{v["Top"]} {v["Width"]}x{v["Height"]} {v["Maximised"]}'


def test_natively_on_wayland(desk, weston):
    game = desk.make_game("wayland", "eq1.bmp:1024:768:00FF00")
    desk.store_placement(200, 150, 700, 520, 0)
    code, said, sizes = on_wayland(desk, weston, game, "view", 1024, 768)
    assert code == 0, f"started, shown, viewed and closed through AT-SPI ({outcome_lines(said)})"
    assert len(sizes) >= 2, f"the sizes read at the start and after the step ({sizes})"
    (start_w, start_h), (step_w, step_h) = sizes[:2]
    # The frame Qt draws is what the stored outer 700x520 held besides the client.
    frame_w, frame_h = 700 - start_w, 520 - start_h
    # What a close stored, once the program was seen to close.
    assert placement(desk) == f"200,150 {step_w + frame_w}x{step_h + frame_h} 0", \
        f"the stored place is kept, and the size View gave stored, frame and all " \
        f"(stored {placement(desk)}, inside {step_w}x{step_h})"
    desk.store_placement(200, 150, 700, 520, 1)
    # weston's panel is above the window: the width alone tells it fills the screen.
    code, said, _ = on_wayland(desk, weston, game, "wide", 1280 - frame_w)
    assert code == 0, f"stored maximised, it opens filling the screen's width ({outcome_lines(said)})"
    assert placement(desk) == "200,150 700x520 1", \
        f"and its close keeps the normal place and size (stored {placement(desk)})"
