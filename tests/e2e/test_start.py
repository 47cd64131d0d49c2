"""How the program starts: with no display, on a game in a Wine prefix,
whatever Qt's switches say, and as a user who may write nothing."""
import hashlib
import os
import re
import shutil
import subprocess


import desktop
from desktop import wait_for, xdotool


def test_no_display(desk):
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    done = subprocess.run([desk.vantrel], env=env, capture_output=True, check=False)
    err = done.stderr.decode(errors="replace")
    assert done.returncode == 1, f"exits with 1 (got {done.returncode})"
    assert err.count("\n") == 1, "one line on standard error"
    assert re.fullmatch(r"vantrel: cannot connect to a display \(.*DISPLAY unset\)\n", err), \
        f"that says what it tried ({err})"


def test_game_in_a_wine_prefix(desk):
    prefix = desk.work / "user" / "home" / ".wine"
    (prefix / "dosdevices").mkdir(parents=True)
    (prefix / "drive_c").mkdir()
    os.symlink("../drive_c", prefix / "dosdevices" / "c:")
    desk.make_game(prefix / "drive_c" / "program files" / "everquest", "eq1.bmp:320:200:00FFFF")
    (prefix / "system.reg").write_text("\n".join([
        "WINE REGISTRY Version 2", r";; All keys relative to \\Machine", "",
        r"[Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Everquest.exe] 1700000000",
        "#time=1d9", r'"Path"="C:\\Program Files\\EverQuest"']) + "\n")
    desk.started()
    assert desk.shows(205, 160, "00FFFF"), "the prefix's pictures show"
    assert not desktop.has_window("^Browse for Folder$"), "no folder picker"
    assert not desktop.has_window("^Error$"), "no error box"
    desk.stop()


def test_qts_switches_are_not_the_programs(desk):
    game = desk.make_game("pan", "eq1.bmp:1024:768:FF0000:0000FF")
    desk.store_game(game)
    shots = []
    for args in ([], ["-reverse"], ["-style", "Windows", "-reverse"]):
        assert desk.started(*args), f"no main window with '{' '.join(args)}'"
        assert desk.shows(100, 160, "FF0000") and desk.shows(300, 160, "0000FF"), \
            f"'{' '.join(args)}': the stored game's picture is not where it belongs"
        x, y, w, h = desk.geometry()
        shots.append(hashlib.md5(subprocess.run(
            ["import", "-window", "root", "-crop", f"{w}x{h - 30}+{x}+{y}", "-depth", "8", "rgb:-"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, check=False).stdout).hexdigest())
        desk.stop()
    assert shots[1:] == shots[:1] * 2, "the same window whatever Qt's switches say"


def test_read_only_settings_and_pictures(desk):
    # Run as an ordinary user, so that refused permissions refuse.
    assert os.getuid() == 0, \
        "this scenario needs root to switch to another user; run the suite as root or in CI"
    ro = desk.work / "readonly"
    game = desk.make_game(ro / "game", "eq1.bmp:320:200:FF00FF", "eq2.bmp:320:200:00FFFF")
    (ro / "config" / "Tessivar" / "Vantrel").mkdir(parents=True)
    (ro / "runtime").mkdir()
    shutil.chown(ro / "runtime", "nobody")
    (ro / "runtime").chmod(0o700)
    subprocess.run(["chmod", "-R", "a+rX,a-w", ro / "game", ro / "config"], check=True)
    for folder in (desk.work.parent, desk.work, ro):
        folder.chmod(0o755)
    env = dict(os.environ, XDG_CONFIG_HOME=str(ro / "config"), XDG_RUNTIME_DIR=str(ro / "runtime"), HOME=str(ro),
               XDG_CACHE_HOME=str(ro / "cache"), XDG_DATA_HOME=str(ro / "data"), XDG_STATE_HOME=str(ro / "state"))
    # The checkout may lie in a folder of its owner's alone (mktemp -d makes one).
    program = desk.program_for_everyone(ro)
    desk.started("-p", game, program=program, env=env, user="nobody", group="nogroup", extra_groups=[])
    assert desk.shows(205, 160, "FF00FF"), "shows the first picture"
    desk.keys("alt+d")
    assert wait_for(lambda: desktop.has_window("^Confirm$")), "no confirmation box"
    xdotool("key", "Return")
    assert desk.shows(205, 160, "FF00FF"), "the same picture is shown again"
    assert (game / "Screenshots" / "eq1.bmp").is_file(), "the picture is still there"
    assert not desktop.has_window("^(Error|Lumivale)$"), "no box about the settings"
    desk.stop()
    assert desk.gone(), "the program ended normally"
    assert not os.listdir(ro / "config" / "Tessivar" / "Vantrel"), "nothing was written to the settings"
