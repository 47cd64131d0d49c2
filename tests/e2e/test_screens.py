"""The window on screens of other sizes, under each window manager players
run and with none: maximised, full screen, its limits, its place over closes
and starts."""
import subprocess
import time

import pytest

import desktop
from desktop import wait_for, xdotool

FULL = "^Lumivale full screen$"


def screen_colour_is(x, y, colour):
    return desktop.colour_at(x, y) == colour


def test_maximised_on_a_1920x1080_screen(desk):
    desk.on("openbox", "1920x1080")
    desk.started("-p", desk.make_game("wide", "eq1.bmp:2400:1300:336699"))
    assert desk.shows(205, 160, "336699"), "the first picture is not shown"
    desk.keys("alt+v")
    assert wait_for(desk.is_maximised), "maximised"
    assert wait_for(lambda: desk.outer_is(1920, 1080)), f"and as wide as the screen (got {desk.outer()[2]})"
    desk.stop()


def test_full_screen_on_a_1920x1080_screen(desk):
    desk.on("openbox", "1920x1080")
    desk.started("-p", desk.make_game("full", "eq1.bmp:800:600:FF0000", "eq2.bmp:800:600:00FF00"))
    assert desk.shows(205, 160, "FF0000"), "the first picture is not shown"
    before = desk.placed()
    desk.keys("F11")
    assert wait_for(lambda: desktop.has_window(FULL)), "no full screen"
    full = desktop.window_named(FULL)
    assert wait_for(lambda: desk.size_is(full, 1920, 1080)), "F11 fills the screen"
    assert wait_for(lambda: screen_colour_is(960, 540, "FF0000")), "with the picture in its middle"
    xdotool("key", "Right")
    assert wait_for(lambda: screen_colour_is(960, 540, "00FF00")), "Right shows the next picture there"
    xdotool("key", "Escape")
    assert wait_for(lambda: desktop.no_window(FULL)), "Escape comes back"
    assert desk.placed() == before, f"to the window as it was ({desk.placed()}, was {before})"
    assert desk.shows(205, 160, "00FF00"), "showing the picture stepped to"
    desk.stop()


def test_a_closer_look_in_full_screen(desk):
    desk.on("openbox", "1920x1080")
    # Red left of column 1200, green right of it; fitted to 1920x1080 it is 1920x1040.
    desk.started("-p", desk.make_game("closer", "eq1.bmp:2400:1300:FF0000:00FF00"))
    desk.keys("F11")
    assert wait_for(lambda: desktop.has_window(FULL)), "no full screen"

    def halves(red, green, y=540):
        return lambda: screen_colour_is(red, y, "FF0000") and screen_colour_is(green, y, "00FF00")

    assert wait_for(halves(950, 970)), "fitted, the halves meet in the middle"
    xdotool("mousemove", 1200, 540)
    xdotool("key", "1")
    # Column 1500 was under the pointer and stays there: column 1200 is at 900.
    assert wait_for(halves(890, 910)), "1 shows its own size about the pointer"
    xdotool("mousedown", 1, "mousemove", 1350, 540, "mousemove", 1500, 540, "mouseup", 1)
    assert wait_for(halves(1190, 1210)), "a drag of 300 pixels to the right pans it with the pointer"
    xdotool("key", "ctrl+Right", "ctrl+Right")
    assert wait_for(halves(710, 730)), "Ctrl+Right twice pans it back by a quarter of the screen"
    xdotool("key", "0")
    assert wait_for(halves(0, 1919, 30)), "0 fits it again"
    xdotool("key", "Escape")
    assert wait_for(lambda: desktop.no_window(FULL)), "Escape comes back"
    desk.stop()


def test_no_window_manager(desk):
    # With nothing to maximise it, the window does it itself: it fills the
    # screen, and is stored as maximised, with the normal place kept.
    desk.on(None, "1280x1024")
    game = desk.make_game("nowm", "eq1.bmp:2400:1300:336699", "eq2.bmp:320:200:00FF00")
    desk.started("-p", game)
    # View is there once the picture is: on a loaded machine the window can map first.
    assert desk.shows(205, 160, "336699"), "the first picture is not shown"
    desk.window_keys("alt+v")
    assert wait_for(lambda: desk.placed_as("0 0 1280 1024")), "View on a picture larger than the screen fills it"
    assert desk.stop(desk.window_keys), "closes"
    assert desk.value_of("user.reg", "Maximised") == "1", "stored as maximised"
    assert desk.value_of("user.reg", "Width") + desk.value_of("user.reg", "Height") == "", \
        "with no normal size made up"
    desk.store_placement(50, 60, 800, 600, 1)
    desk.started("-p", game)
    assert wait_for(lambda: desk.placed_as("0 0 1280 1024")), "a stored maximised window opens filling the screen"
    assert desk.stop(desk.window_keys), "closes"
    assert desk.value_of("user.reg", "Maximised") == "1", "still stored as maximised"
    assert desk.stored() == "50 60 800 600 1", f"its normal place kept (got {desk.stored()})"


def test_a_window_manager_that_was_killed(desk):
    game = desk.make_game("nowm", "eq1.bmp:2400:1300:336699", "eq2.bmp:320:200:00FF00")
    desk.store_placement(50, 60, 800, 600, 1)
    screen = desk.own_screen("openbox", "1280x1024")
    # A server left without clients resets and forgets its root's properties:
    # one stays connected, so the dead manager's mark stays as on a desktop.
    events = desk.work / "deadwm-events"
    with open(events, "wb") as out:
        desk.spawn(["stdbuf", "-oL", "xev", "-root", "-event", "property"], stdout=out)

    def connected():
        desktop.succeeds("xprop", "-root", "-f", "_LUMIVALE_READY", "8s", "-set", "_LUMIVALE_READY", "1")
        return "_LUMIVALE_READY" in events.read_text()

    assert wait_for(connected), "no client stays connected"
    desktop.end(screen.manager)
    screen.manager = None

    # Its check window went with it; the mark on the root stays.
    def root_marked():
        return "window id" in desktop.output("xprop", "-root", "_NET_SUPPORTING_WM_CHECK")

    assert wait_for(lambda: not desktop.wm_ready(screen.display)) and root_marked(), \
        "the dead manager's mark stays on the root"
    desk.started("-p", game)
    assert wait_for(lambda: desk.placed_as("0 0 1280 1024")), \
        "a stored maximised window opens filling the screen, as with no manager"
    assert desk.stop(desk.window_keys), "closes"
    assert desk.stored() == "50 60 800 600 1", f"stored maximised, its normal place kept (got {desk.stored()})"


# Requests from outside that the manager passes on (icewm) or that nothing
# checks (no manager) are brought back inside the limits, and stored so.
@pytest.mark.parametrize("manager", ["icewm", None], ids=["under icewm", "with no window manager"])
def test_size_limits_against_requests(desk, manager):
    desk.on(manager, "1920x1200")
    desk.store_placement(50, 60, 800, 600, 0)
    desk.started("-p", desk.make_game("limits", "eq1.bmp:320:200:FF0000"))

    def resize(width, height):
        if manager:
            desktop.succeeds("wmctrl", "-ir", desk.wid, "-e", f"0,-1,-1,{width},{height}")
        else:
            xdotool("windowsize", desk.wid, width, height)

    resize(300, 200)
    assert wait_for(lambda: desk.outer_is(640, 480)), "300x200 asked: held at 640x480 outer"
    resize(1900, 1000)
    assert wait_for(lambda: desk.outer()[2] == 1600), "1900x1000 asked: held at 1600 wide"
    _, _, width, height = desk.outer()
    assert height <= 1200, f"held at most 1200 high ({width}x{height})"
    desk.window_keys("alt+x")
    assert wait_for(desk.gone), "closes"
    stored = f'{desk.value_of("user.reg", "Width")}x{desk.value_of("user.reg", "Height")}'
    assert stored == f"{width}x{height}", f"stored as held ({width}x{height}, got {stored})"


@pytest.mark.parametrize("manager", ["openbox", "icewm"])
def test_restore_after_a_maximised_start(desk, manager):
    desk.on(manager, "1280x1024")
    desk.store_placement(50, 60, 800, 600, 1)
    desk.started("-p", desk.make_game("restore", "eq1.bmp:320:200:FF0000"))
    assert wait_for(desk.is_maximised), "opens maximised"
    desktop.unmaximise(desk.wid)
    wait_for(lambda: desk.placed_as("50 60 800 600"))
    assert desk.placed_as("50 60 800 600"), \
        f"restored to the stored outer place and size (got {desk.placed()})"
    desk.stop()


class Life:
    """The window's life under one manager (or none) on one screen."""

    def __init__(self, desk, manager, size):
        self.desk = desk
        self.manager = manager
        self.width, self.height = (int(n) for n in size.split("x"))
        self.game = desk.make_game("life", "eq1.bmp:1024:768:FF0000:0000FF", "eq2.bmp:1280:720:00FF00:FFFF00",
                                   "eq3.bmp:2400:1300:336699")

    def keys(self, *keys):
        (self.desk.keys if self.manager else self.desk.window_keys)(*keys)

    def start(self):
        self.desk.started("-p", self.game)
        # The window is still being made until its first picture shows.
        assert self.desk.shows(60, 100, "FF0000"), "the first picture is not shown"

    def close(self):
        self.keys("alt+x")
        assert wait_for(self.desk.gone), "does not close"

    def stored_as(self, place, maximised):
        return self.desk.stored() == f"{place} {maximised}"

    def maximised(self):
        """Maximised as the window system holds it; with no manager the window fills the screen itself."""
        if not self.manager:
            return wait_for(lambda: self.desk.placed_as(f"0 0 {self.width} {self.height}"))
        return wait_for(self.desk.is_maximised)

    def user_maximises(self):
        # xfwm4 offers no maximise to a window whose largest size is narrower than
        # the screen; the program's own (View) lifts the limit first and is granted.
        return self.manager is not None and (self.manager != "xfwm4" or self.width <= 1600)

    def view_shows_whole(self, key, colour, width, height, right):
        """View of a picture: the window grows by what the view lacks where it
        stands, and the picture's bottom-right pixel shows."""
        desk = self.desk
        self.keys(key)
        assert desk.shows(60, 100, colour), f"{key}: picture not shown"
        at = desk.outer()[:2]
        self.keys("alt+v")
        # The list column and the command column are 232 wide with the bevel; the
        # rows above and below the view and the bevel 153 high.
        assert wait_for(lambda: desk.size_is(desk.wid, width + 232, height + 153)), \
            f"View of {width}x{height}: client {width + 232}x{height + 153} (got {desk.geometry()[2:]})"
        assert desk.outer()[:2] == at, f"View of {width}x{height} stays at {at} (got {desk.outer()[:2]})"
        # The view starts at 140,45 and the image 1 below its top.
        assert wait_for(lambda: desk.colour_is(140 + width - 1, 45 + height, right)), \
            f"View of {width}x{height} shows its last row"

    def maximise_by_view(self):
        """A picture larger than the screen: View maximises, the limits let go;
        a restore brings back the window as it was."""
        desk = self.desk
        before = desk.placed()
        self.keys("alt+l")
        assert desk.shows(205, 160, "336699"), "the last picture is not shown"
        self.keys("alt+v")
        assert self.maximised(), "View of a picture larger than the screen maximises"
        if not self.manager:
            return
        desktop.unmaximise(desk.wid)
        assert wait_for(lambda: desk.placed_as(before)), \
            f"restored from View's maximise exactly to {before} (got {desk.placed()})"


def at_map(pattern):
    """The program's window, looked for without pause until it shows."""
    deadline = time.monotonic() + desktop.DEADLINE
    while time.monotonic() < deadline:
        found = desktop.window_named(pattern)
        if found:
            return found
    return None


# The window's life as players meet it, under each window manager they run
# and on a small and a wide screen: one scenario, the manager and the screen
# its only arguments. It takes None too, but keys sent to a window with no
# manager are at times not taken (the window's id found gone, BadWindow):
# until that is mended the scenarios "no window manager" and the limits'
# cover it.
@pytest.mark.parametrize("size", ["1280x1024", "1920x1080"])
@pytest.mark.parametrize("manager", ["openbox", "icewm", "fluxbox", "xfwm4", "mutter"])
def test_the_windows_life(desk, manager, size):
    desk.on(manager, size)
    life = Life(desk, manager, size)
    centred = f"{(life.width - 640) // 2} {(life.height - 480) // 2} 640 480"
    life.start()
    assert wait_for(lambda: desk.placed_as(centred)), \
        f"first start: centred, 640x480 outer (got {desk.placed()})"
    life.close()
    assert life.stored_as(centred, 0), f"what a close stores is the outer place and size (got {desk.stored()})"
    # The stored place back, and again: a frame counted one way and stored another would creep.
    for round in (1, 2):
        life.start()
        assert wait_for(lambda: desk.placed_as(centred)), f"start {round}: at its stored place (got {desk.placed()})"
        life.close()
        assert life.stored_as(centred, 0), f"start {round}: stored as it opened (got {desk.stored()})"
    # Near the top-left corner, so that View's growth stays on the small
    # screen too: icewm and mutter would move a window pushed past its edge.
    desk.store_placement(10, 20, 800, 600, 0)
    life.start()
    assert wait_for(lambda: desk.placed_as("10 20 800 600")), \
        f"a stored 800x600 at 10,20 opens so (got {desk.placed()})"
    if life.user_maximises():
        desktop.maximise(desk.wid)
        assert wait_for(desk.is_maximised), "maximised by the manager"
        desktop.unmaximise(desk.wid)
        assert wait_for(lambda: desk.placed_as("10 20 800 600")), f"restored exactly (got {desk.placed()})"
    # Restored from View's maximise, a window as large as View's would be
    # made smaller by mutter (beyond 80% of the screen): it comes first here.
    if manager:
        life.maximise_by_view()
    life.view_shows_whole("alt+f", "FF0000", 1024, 768, "0000FF")
    viewed = desk.placed()
    # With no manager nothing but View restores a window, and View is not
    # offered while it is maximised: this comes last.
    if not manager:
        life.maximise_by_view()
    life.close()
    if manager:
        assert life.stored_as(viewed, 0), f"View's size is stored ({viewed}, got {desk.stored()})"
    else:
        # Nothing restored it: stored maximised over the place it started at.
        assert life.stored_as("10 20 800 600", 1), f"stored maximised (got {desk.stored()})"
    # Wider than the small screen holds with the window around it; View needs
    # a window smaller than the picture both ways, so from the stored size.
    desk.store_placement(10, 20, 800, 600, 0)
    if life.width >= 1600:
        life.start()
        life.view_shows_whole("alt+n", "00FF00", 1280, 720, "FFFF00")
        life.close()
    desk.store_placement(50, 60, 800, 600, 1)
    life.start()
    assert life.maximised(), "stored maximised, it opens maximised"
    if manager:
        desktop.unmaximise(desk.wid)
        assert wait_for(lambda: desk.placed_as("50 60 800 600")), \
            f"restored to the stored place and size (got {desk.placed()})"
        life.close()
        assert life.stored_as("50 60 800 600", 0), f"stored restored (got {desk.stored()})"
    else:
        life.close()
        assert life.stored_as("50 60 800 600", 1), f"stored maximised, the normal place kept (got {desk.stored()})"
    # A close asked for as the window maps, before the program has done its
    # first work, is not lost. It is the manager's (WM_DELETE_WINDOW): with no
    # manager there is no one to ask, and no key reaches a window not yet focused.
    if manager:
        lost = 0
        for round in range(1, 9):
            # Every other one stored maximised: the window then maximises itself
            # once mapped, which must not show again a window closed meanwhile.
            desk.store_placement(50, 60, 800, 600, round % 2)
            desk.start("-p", life.game)
            # Asked without a pause between, so the close comes as near the mapping as can be.
            found = at_map("^Lumivale")
            assert found, "no window to close"
            subprocess.run(["wmctrl", "-ic", found], check=False)
            if not wait_for(desk.gone):
                lost += 1
                desktop.end(desk.app)
        assert lost == 0, f"a close asked at the window's mapping is never lost ({lost} of 8 were)"
