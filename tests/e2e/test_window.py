"""The window on the suite's screen (1280x1024 under openbox): its first
start, keys, size limits, a second copy, Delete, the clipboard, and its place
kept over closes and starts."""
import filecmp
import os
import re
import shutil
import subprocess
import warnings
from pathlib import Path

import desktop
from desktop import CHECKOUT, wait_for, xdotool

THREE = ("eq000001.bmp:1024:768:FF0000", "eq000002.bmp:800:600:00FF00", "eq000003.bmp:640:480:0000FF")


def test_first_start_and_accelerators(desk):
    game = desk.make_game("game", *THREE)
    desk.started("-p", game)
    _, _, width, height = desk.outer()
    assert (width, height) == (640, 480), f"640x480 outer at first start (got {width}x{height})"
    left, top, _, _ = desk.outer()
    assert (left, top) == (320, 272), f"centred at 320,272 (got {left},{top})"
    assert desk.shows(205, 160, "FF0000"), "first picture shown"
    desk.keys("alt+n")
    assert desk.shows(205, 160, "00FF00"), "Alt+N shows the second picture"
    desk.keys("alt+l")
    assert desk.shows(205, 160, "0000FF"), "Alt+L shows the last picture"
    desk.keys("alt+f")
    assert desk.shows(205, 160, "FF0000"), "Alt+F shows the first picture"


def test_size_limits(desk):
    desk.started("-p", desk.make_game("game", *THREE))
    xdotool("windowsize", desk.wid, 300, 200)
    assert wait_for(lambda: desk.outer_is(640, 480)), "held at 640x480 outer"
    xdotool("windowsize", desk.wid, 1900, 1500)
    assert wait_for(lambda: desk.outer_is(1600, 1200)), "held at 1600x1200 outer"
    # A real drag of the frame's bottom-right corner, far inward, stops at the outer minimum.
    xdotool("windowsize", desk.wid, 900, 700)
    wait_for(lambda: desk.geometry()[2] == 900)
    x, y, w, h = desk.outer()
    xdotool("mousemove", x + w - 2, y + h - 2, "mousedown", 1)
    xdotool("mousemove", x + w - 100, y + h - 100)
    xdotool("mousemove", x + 100, y + 100, "mouseup", 1)
    assert wait_for(lambda: desk.outer_is(640, 480)), "a border drag stops at 640x480 outer"


def test_maximise_and_restore(desk):
    desk.started("-p", desk.make_game("game", *THREE))
    assert desk.shows(205, 160, "FF0000"), "first picture shown"
    normal = desk.placed()
    for round in (1, 2, 3):
        desktop.maximise(desk.wid)
        assert wait_for(desk.is_maximised), f"round {round}: not maximised"
        desktop.unmaximise(desk.wid)
        # The maximised frame differs from the normal one; the window must come back as it was.
        assert wait_for(lambda: desk.placed_as(normal)), f"round {round}: back at {desk.placed()}, not {normal}"


def test_second_start(desk):
    game = desk.make_game("game", *THREE)
    desk.started("-p", game)
    before = desktop.output("xwininfo", "-id", desk.wid)
    second = desk.spawn([desk.vantrel, "-p", game])
    assert wait_for(lambda: desk.gone(second)), "a second copy ends"
    assert second.returncode == 0, "and ends with code 0"
    assert len(desktop.windows_named("^Lumivale")) == 1, "one window only"
    assert desktop.output("xwininfo", "-id", desk.wid) == before, "the first window is unchanged"


def test_the_demo_beside_a_running_copy(desk):
    # It would hand over to this copy and show nothing: it says so at once,
    # before it installs or builds anything.
    desk.started("-p", desk.make_game("game", *THREE))
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    done = subprocess.run([str(CHECKOUT / "scripts" / "demo.sh")], env=env, capture_output=True, check=False)
    err = done.stderr.decode(errors="replace")
    assert done.returncode != 0, f"demo.sh fails (got {done.returncode})"
    assert re.match(r"demo\.sh: a copy of the program already runs as this user \(it holds .*TS_Vantrel\.lock\); close it",
                    err), f"saying that a copy runs ({err.splitlines()[:1]})"
    assert not done.stdout, "no screenshot claimed"
    assert err.count("\n") == 1, f"no stray line ({err.count(chr(10))} lines)"


def test_delete_with_enter_and_copy_to_the_clipboard(desk):
    game = desk.make_game("game", *THREE)
    kept = desk.work / "eq000001.kept"
    shutil.copy(game / "Screenshots" / "eq000001.bmp", kept)
    desk.started("-p", game)
    assert desk.shows(205, 160, "FF0000"), "first picture shown"
    desk.keys("alt+d")
    assert wait_for(lambda: desktop.has_window("^Confirm$")), "no confirmation box"
    x, y, w, h = desk.outer(desktop.window_named("^Confirm$"))
    assert (x + w // 2 - 640) ** 2 + (y + h // 2 - 512) ** 2 <= 2, \
        f"the box is centred by its outer size (got {x},{y} {w}x{h})"
    xdotool("key", "Return")
    shot = game / "Screenshots" / "eq000001.bmp"
    assert wait_for(lambda: not shot.exists()), "the file is gone"
    trash = Path(os.environ["XDG_DATA_HOME"]) / "Trash"
    assert filecmp.cmp(trash / "files" / "eq000001.bmp", kept, shallow=False), "into the Trash"
    assert f"Path={shot}" in (trash / "info" / "eq000001.bmp.trashinfo").read_text().splitlines(), \
        "with where it came from"
    # On a desktop the Trash goes through GIO with gvfs's module loaded in the
    # program and at work on the session bus (the suite's own): the program
    # must not depend on its absence. (The window manager may start the daemon
    # too; the module in the program's own memory is the program's.)
    module = desktop.output("pkg-config", "--variable=giomoduledir", "gio-2.0").strip() + "/libgvfsdbus.so"
    if os.path.exists(module):
        owner = desktop.output("dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/",
                               "org.freedesktop.DBus.NameHasOwner", "string:org.gtk.vfs.Daemon")
        assert module in Path(f"/proc/{desk.app.pid}/maps").read_text() and "boolean true" in owner, \
            "with the desktop's gvfs at work (in the program, its daemon on the bus)"
    else:
        warnings.warn("gvfs is not installed; the Trash went through GIO's own local files")
    assert desk.shows(205, 160, "00FF00"), "the next picture is shown"
    # The focus is back in the list, not on Exit: Down goes on to the next picture.
    xdotool("key", "Down")
    assert desk.shows(205, 160, "0000FF"), "Down after the box shows the next picture"

    # Copy to the clipboard.
    clip = desk.work / "clip.png"

    def clipboard_image_is(size):
        said = desktop.clipboard("image/png")
        if said is None:
            return False
        clip.write_bytes(said)
        return desktop.picture_size(clip) == size

    xdotool("key", "ctrl+c")
    assert wait_for(lambda: clipboard_image_is("640x480")), "Ctrl+C puts the picture on the clipboard as an image"
    uri = f"file://{game}/Screenshots/eq000003.bmp"
    assert uri in desktop.clipboard_text("text/uri-list").split("\n"), "and as the file"
    assert desktop.clipboard_text("x-special/gnome-copied-files") == f"copy\n{uri}", \
        "and to file managers as a file copied"
    # A region, from the keyboard, so its size is the picture's own whatever
    # the view's scale: the whole picture less a step each way.
    xdotool("key", "shift+Left", "shift+Up", "ctrl+c")
    assert wait_for(lambda: clipboard_image_is("630x470")), \
        "Shift+arrows and Ctrl+C put the region alone on the clipboard"
    assert "text/uri-list" not in desktop.clipboard_targets(), "without the file"
    xdotool("key", "Escape", "ctrl+c")
    assert wait_for(lambda: clipboard_image_is("640x480")), "Escape lets it go: Ctrl+C is the whole picture again"


def test_close_and_restart(desk):
    game = desk.make_game("game", *THREE)
    desk.started("-p", game)
    assert desk.shows(205, 160, "FF0000"), "first picture shown"
    xdotool("windowmove", desk.wid, 100, 120)
    xdotool("windowsize", desk.wid, 700, 520)
    wait_for(lambda: desk.geometry()[2:] == (700, 520))
    placed = desk.placed()
    _, _, width, height = desk.outer()
    desk.stop()
    assert desk.gone(), "closed"
    assert desk.value_of("user.reg", "Width") == str(width), "outer width stored"
    assert desk.value_of("user.reg", "Height") == str(height), "outer height stored"
    # Ten rounds: a size measured one way and applied another would drift each time.
    for round in range(1, 11):
        desk.start("-p", game)
        assert desk.main_window(), f"no window after restart {round}"
        wait_for(lambda: desk.placed_as(placed))
        assert desk.placed_as(placed), f"round {round}: back at {desk.placed()}, not {placed}"
        desk.stop()


def test_the_focus_after_a_confirmed_delete(desk):
    # From the second entry, Tab reaches First and Tab again Back; after the box
    # Space clicks the button that held the focus, and both show the first picture.
    game = desk.make_game("delfocus", "eq1.bmp:320:200:FF0000", "eq2.bmp:320:200:00FF00",
                          "eq3.bmp:320:200:0000FF", "eq4.bmp:320:200:FFFF00", "eq5.bmp:320:200:00FFFF")
    desk.started("-p", game)
    for button, tabs, second, shown in (("First", ["Tab"], "00FF00", "0000FF"),
                                        ("Back", ["Tab", "Tab"], "0000FF", "FFFF00")):
        desk.keys("alt+p", "alt+n")
        assert desk.shows(205, 160, second), f"{button}: not at the second entry"
        desk.keys(*tabs, "alt+d")
        assert wait_for(lambda: desktop.has_window("^Confirm$")), f"{button}: no confirmation box"
        xdotool("key", "Return")
        wait_for(lambda: desktop.no_window("^Confirm$"))
        assert desk.shows(205, 160, shown), f"{button}: the next picture is shown"
        xdotool("key", "space")
        assert desk.shows(205, 160, "FF0000"), f"{button} kept the focus: Space goes to the first picture"
        assert desk.value_of("user.reg", "Crop") != "1", f"{button}: and Scale was not toggled"


def test_scale_off_and_pan(desk):
    desk.started("-p", desk.make_game("pan", "eq1.bmp:1024:768:FF0000:0000FF"))
    desk.keys("alt+s")
    assert desk.shows(380, 100, "FF0000"), "cropped: the left of the picture at view x 380"
    assert wait_for(lambda: desk.value_of("user.reg", "Crop") == "1"), "Crop stored"
    x, y, _, _ = desk.geometry()
    xdotool("mousemove", x + 140 + 350, y + 45 + 150, "mousedown", 1)
    xdotool("mousemove", x + 140 + 200, y + 45 + 150)
    xdotool("mousemove", x + 140 + 50, y + 45 + 150, "mouseup", 1)
    assert desk.shows(380, 100, "0000FF"), "dragged 300 left: the right half shows at view x 380"
    desk.stop()


def test_folder_that_is_not_valid(desk):
    desk.start("-p", desk.work / "nonexistent")
    # The search asks with the folder picker first; cancelling it leaves the error.
    assert wait_for(lambda: desktop.has_window("^Browse for Folder$")), "no folder picker"
    xdotool("windowactivate", "--sync", desktop.window_named("^Browse for Folder$"), "key", "Escape")
    assert wait_for(lambda: desktop.has_window("^Error$")), "no error box"
    xdotool("windowactivate", "--sync", desktop.window_named("^Error$"), "key", "Return")
    assert wait_for(lambda: desktop.no_window("^Error$")), "the error box closes"
    assert desk.main_window(), "the program goes on"
    desk.stop()


def test_not_a_bitmap(desk):
    game = desk.make_game("broken", "eq1.bmp:320:200:00FF00")
    (game / "Screenshots" / "eq2.bmp").write_bytes(b"not a picture")
    desk.started("-p", game)
    desk.keys("alt+n")
    assert wait_for(lambda: desktop.has_window("^Lumivale$")), "no error box"
    xdotool("windowactivate", "--sync", desktop.window_named("^Lumivale$"), "key", "Return")
    assert wait_for(lambda: desktop.no_window("^Lumivale$")), "the box closes"
    assert not desk.gone(), "the program still runs"
    assert desk.view_colour_is(205, 160, "00FF00"), "the previous picture stays"
    desk.stop()


def test_twenty_starts_at_once(desk):
    game = desk.make_game("game", *THREE)
    starters = [desk.spawn([desk.vantrel, "-p", game]) for _ in range(20)]
    assert desk.main_window(), "a window comes up"
    # All but one end; the one left is then running beside them.
    wait_for(lambda: sum(p.poll() is not None for p in starters) >= len(starters) - 1)
    running = [p for p in starters if p.poll() is None]
    assert len(running) == 1, f"exactly one stays (got {len(running)})"
    assert all(p.returncode == 0 for p in starters if p not in running), "the others exit with 0"
    assert len(desktop.windows_named("^Lumivale")) == 1, "one window"
    desk.app = running[0]
    desk.stop()


def test_killed_while_saving(desk):
    game = desk.make_game("game", *THREE)
    for round in range(1, 11):
        desk.start("-p", game)
        assert desk.main_window(), f"no window in round {round}"
        desk.keys("alt+x")
        desktop.end(desk.app)
    hive = desk.config / "user.reg"
    assert hive.read_text(errors="replace").startswith("WINE REGISTRY Version 2"), "the hive still reads"
    assert not [n for n in os.listdir(desk.config) if "damaged" in n], "nothing was set aside as damaged"


def test_missing_picture_folder(desk):
    game = desk.work / "nopics"
    game.mkdir()
    (game / "EverQuest.exe").touch()
    (game / "eqclient.ini").touch()
    desk.start("-p", game)
    assert desk.main_window(), "starts"
    assert not desktop.has_window("^Error$"), "no error box"
    desk.stop()


def test_view_maximises_what_the_screen_cannot_hold(desk):
    game = desk.make_game("view", "eq1.bmp:1000:870:FF8000")
    desk.started("-p", game)
    # Until its first picture shows, the program is still making its window:
    # View would find no picture, and a change of state by the manager could
    # cross the program's own.
    assert desk.shows(205, 160, "FF8000"), "first picture shown"
    desk.keys("alt+v")
    assert wait_for(desk.is_maximised), "maximised"
    desk.stop()
    assert desk.value_of("user.reg", "Maximised") == "1", "closed maximised, it is stored so"
    # As a normal close at 700x520 and a later maximised one leave it.
    desk.store_placement(100, 120, 700, 520, 1)
    desk.started("-p", game)
    assert wait_for(desk.is_maximised), "and it opens maximised again"
    assert desk.shows(205, 160, "FF8000"), "with its first picture"
    # Restored, it comes back at its outer size: the stored one, or the design's when none was stored.
    width = int(desk.value_of("user.reg", "Width") or 640)
    height = int(desk.value_of("user.reg", "Height") or 480)
    desktop.unmaximise(desk.wid)
    assert wait_for(lambda: not desk.is_maximised() and desk.outer_is(width, height)), \
        f"restored to its outer size {width}x{height}"
    desk.stop()


def test_the_first_frame_is_the_outer_size(desk):
    game = desk.make_game("frame", "eq1.bmp:640:480:00FF00")
    # Every frame the manager makes on the root, from before the program starts:
    # a property set on the root shows the listener is ready.
    events = desk.work / "root-events"
    with open(events, "wb") as out:
        desk.spawn(["stdbuf", "-oL", "xev", "-root", "-event", "substructure", "-event", "property"], stdout=out)

    def listening():
        desktop.succeeds("xprop", "-root", "-f", "_LUMIVALE_READY", "8s", "-set", "_LUMIVALE_READY", "1")
        return "_LUMIVALE_READY" in events.read_text()

    assert wait_for(listening), "no listener on the root"
    desk.started("-p", game)

    def frame_sizes():
        """The sizes the frame around the window took."""
        lines = events.read_text().splitlines()
        # Each event is named on its line, what it is about on the next.
        pairs = list(zip(lines, lines[1:]))
        child = f"window {int(desk.wid):#x}, parent "
        frames = [re.search(r"parent (0x[0-9a-f]+)", about) for name, about in pairs
                  if name.startswith("ReparentNotify") and child in about]
        if not frames or frames[0] is None:
            return []
        frame = frames[0].group(1)
        sizes = [re.search(r"width \d+, height \d+", about) for name, about in pairs
                 if name.startswith("ConfigureNotify") and f"window {frame}," in about]
        return [s.group(0) for s in sizes if s and s.group(0) != "width 1, height 1"]

    wait_for(lambda: desk.outer_is(640, 480))
    assert set(frame_sizes()) == {"width 640, height 480"}, \
        f"mapped at 640x480 outer, with no other size before (got {' '.join(frame_sizes())})"
    desk.stop()


def test_view_grows_the_window_where_it_stands(desk):
    desk.started("-p", desk.make_game("grow", "eq1.bmp:1000:800:FF8000"))
    assert desk.shows(205, 160, "FF8000"), "the first picture is not shown"
    xdotool("windowmove", desk.wid, 500, 400)
    wait_for(lambda: desk.geometry()[:2] == (500, 400))
    before = desk.outer()[:2]
    desk.keys("alt+v")
    # Grown past the screen's bottom and right edges, which the manager would
    # rather not allow: the window stays where it was all the same.
    assert wait_for(lambda: desk.outer_is(1234, 978)), "grown to show the picture whole"
    assert wait_for(lambda: desk.outer()[:2] == before), f"at its place {before}"
    desk.stop()


def test_a_stored_place_on_a_monitor_that_is_gone(desk):
    game = desk.make_game("gone", "eq1.bmp:320:200:336699")
    desk.store_placement(2200, 100, 700, 520, 0)
    desk.started("-p", game)
    assert desk.placed_as("290 252 700 520"), f"opens centred at its stored size (got {desk.placed()})"
    desk.stop()


def test_a_screenshot_written_while_the_program_runs(desk):
    game = desk.make_game("live", "eq1.bmp:320:200:FF0000", "eq2.bmp:320:200:00FF00")
    desk.started("-p", game)
    desk.keys("alt+l")
    assert desk.shows(205, 160, "00FF00"), "the last picture is shown"
    desk.make_bmp(game / "Screenshots" / "eq3.bmp", 320, 200, "0000FF")

    # The list takes the new file in its place while the shown one stays shown;
    # Alt+N (which does nothing on the last entry) then reaches it.
    def next_is_new():
        desk.keys("alt+n")
        return desk.view_colour_is(205, 160, "0000FF")

    assert wait_for(next_is_new), "the new screenshot follows in the list"
    desk.keys("alt+b")
    assert desk.shows(205, 160, "00FF00"), "and the one shown before is where it was"
    desk.stop()


def test_following_new_screenshots_and_choosing_the_game_folder_again(desk):
    game = desk.make_game("follow", "eq1.bmp:320:200:FF0000")
    other = desk.make_game("other game", "eq7.bmp:320:200:FFFF00")
    desk.store_settings({"FollowNew": 1})
    desk.started("-p", game)
    assert desk.shows(205, 160, "FF0000"), "the first picture is shown"
    desk.make_bmp(game / "Screenshots" / "eq2.bmp", 320, 200, "0000FF")
    assert desk.shows(205, 160, "0000FF"), "a screenshot that arrives is shown at once"
    desk.keys("ctrl+o")
    assert wait_for(lambda: desktop.has_window("^Browse for Folder$")), "Ctrl+O opens no folder picker"
    # A path typed in the tree goes to the path field; Enter goes there, Enter again is OK.
    xdotool("windowactivate", "--sync", desktop.window_named("^Browse for Folder$"), "type", "--delay", 0, other)
    xdotool("key", "Return", "Return")
    assert wait_for(lambda: desktop.no_window("^Browse for Folder$")), "the picker closes"
    assert desk.shows(205, 160, "FFFF00"), "and the other game's screenshots are shown"
    assert f'"EverQuestPath"="{other}"' in (desk.config / "system.reg").read_text(), \
        "the folder is stored as a pick"
    desk.stop()


def test_drag_a_screenshot_out(desk):
    game = desk.make_game("drag", "eq1.bmp:320:200:FF0000", "eq2.bmp:320:200:00FF00")
    dropped, entered = desk.work / "dropped", desk.work / "entered"
    with open(dropped, "wb") as out, open(entered, "wb") as err:
        desk.spawn([desk.build["droptarget"]], stdout=out, stderr=err)
    # Started from the folder above the game's with a relative -p: whoever takes
    # the drop runs elsewhere, so the URI it gets must be absolute.
    desk.started("-p", "drag", cwd=desk.work)
    assert wait_for(lambda: desktop.has_window("^Drop target$")), "no drop target"
    x, y, _, _ = desk.geometry()
    # The pointer's moves are not waited for by the window: a drag begun while
    # its first activation still runs would be read as a burst, after the fact.
    assert desk.shows(10, 10, "FF0000"), "first picture shown"
    # The second entry of the list (8,44 in the window, 16 pixels a row), dragged onto the target.
    xdotool("mousemove", "--sync", x + 40, y + 44 + 16 + 8, "mousedown", 1)
    for step in range(1, 9):
        xdotool("mousemove", "--sync", x + 40 + step * 100, y + 60 + step * 40)
    xdotool("mousemove", "--sync", 1050, 400)
    assert wait_for(lambda: "entered" in entered.read_text().splitlines()), "the drag reaches the target"
    # A target that moved the file would take it out of the game's folder.
    offers = [line for line in entered.read_text().splitlines() if line.startswith("offers")]
    assert "offers copy" in offers, f"the drag offers a copy and nothing else ({offers})"
    xdotool("mousemove", "--sync", 1052, 402)
    xdotool("mousemove", "--sync", 1054, 404, "mouseup", 1)
    uri = f"file://{game}/Screenshots/eq2.bmp"
    assert wait_for(lambda: uri in dropped.read_text().splitlines()), "the target gets the file's URI"
    desk.stop()


def test_a_slideshow_steps_on_screen(desk):
    game = desk.make_game("slides", "eq1.bmp:800:600:FF0000", "eq2.bmp:800:600:00FF00", "eq3.bmp:800:600:0000FF")
    # Two seconds a picture, so the steps come soon and + comes before the end;
    # waited for, never timed.
    desk.store_settings({"SlideSeconds": 2})
    desk.started("-p", game)
    desk.keys("F5")
    full = "^Lumivale full screen$"
    assert wait_for(lambda: desktop.has_window(full)), "no full screen"

    def screen_shows(colour):
        return wait_for(lambda: desktop.colour_at(640, 512) == colour)

    assert screen_shows("FF0000"), "F5 shows the first picture in full screen"
    assert screen_shows("00FF00"), "then steps to the next by itself"
    xdotool("key", "plus")
    assert wait_for(lambda: desk.value_of("user.reg", "SlideSeconds") == "3"), \
        "+ waits a second longer, and it is remembered"
    assert screen_shows("0000FF"), "and so to the last"
    assert desktop.has_window(full), "where it stays in full screen"
    xdotool("key", "Escape")
    assert wait_for(lambda: desktop.no_window(full)), "Escape comes back"
    assert desk.shows(205, 160, "0000FF"), "to the window, at the picture reached"
    desk.stop()
