"""The end-to-end scenarios' sessions: the build under test, one X server with
its window manager per manager and screen size (started at the first scenario
that asks for it, kept for the others), weston's headless compositor for the
Wayland ones, and for each scenario a user of its own on one of them.

The whole run is a user of its own (tests/support/private_user.sh), beside
whatever copy of the program the player runs, with a session bus of its own
as a desktop has: the desktop's GIO modules (gvfs) are at work in the program
as they are for a player. A run started by hand is carried into it too."""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

import pytest

# No bytecode of the suite's modules is left in the checkout.
sys.dont_write_bytecode = True

import desktop  # noqa: E402
from desktop import CHECKOUT, Screen, end, spawn, wait_for, wait_ready  # noqa: E402

INNER = "LUMIVALE_E2E_INNER"


def pytest_addoption(parser):
    parser.addoption("--build", metavar="DIR", default=os.environ.get("LUMIVALE_BUILD"),
                     help="the build folder whose program the scenarios run (or LUMIVALE_BUILD)")


def build_file(config):
    folder = config.getoption("--build")
    if not folder:
        raise pytest.UsageError("the end-to-end scenarios need the build: --build DIR (or LUMIVALE_BUILD=DIR)")
    found = Path(folder).resolve() / "tests" / "e2e" / "build.json"
    if not found.is_file():
        raise pytest.UsageError(f"{found} is not there: is {folder} a configured build of this checkout?")
    return found


def pytest_configure(config):
    if os.environ.get(INNER):
        return
    build = json.loads(build_file(config).read_text())
    programs = {str(Path(build[k]).parent) for k in ("vantrel", "makebmp", "droptarget")}
    # The output the run gives goes to the terminal again, not to the capture
    # of a process about to be replaced.
    config.pluginmanager.getplugin("capturemanager").stop_global_capturing()
    os.chdir(config.invocation_params.dir)
    sys.stdout.flush()
    sys.stderr.flush()
    env = dict(os.environ, PYTHONDONTWRITEBYTECODE="1")
    env[INNER] = "1"
    helper = str(CHECKOUT / "tests" / "support" / "private_user.sh")
    os.execve(helper, [helper, str(CHECKOUT), str(build_file(config).parent), *sorted(programs), "--session-bus",
                       "--", sys.executable, "-m", "pytest", *config.invocation_params.args], env)


@pytest.fixture(scope="session")
def build(pytestconfig):
    """What the build says: the programs' paths, the window's title, the desktop id."""
    return json.loads(build_file(pytestconfig).read_text())


@pytest.fixture(scope="session")
def work():
    folder = Path(tempfile.mkdtemp(prefix="lumivale-e2e."))
    yield folder
    subprocess.run(["chmod", "-R", "u+rwX", str(folder)], check=False)
    shutil.rmtree(folder, ignore_errors=True)


class Screens:
    """One X server per manager and size, started when first asked for."""

    def __init__(self):
        self.started = {}

    def get(self, manager, size):
        key = (manager, size)
        if key not in self.started:
            self.started[key] = Screen(size, manager)
        return self.started[key]

    def close(self):
        for screen in self.started.values():
            screen.close()


@pytest.fixture(scope="session")
def screens():
    # The program finds no display but the one it is given.
    os.environ.pop("QT_QPA_PLATFORM", None)
    found = Screens()
    yield found
    found.close()


@pytest.fixture(scope="session")
def weston(work):
    """weston's headless compositor, reading no weston.ini of the machine's;
    the scenarios reach it by its socket's path."""
    desktop.require_tools("weston")
    runtime = work / "weston-runtime"
    runtime.mkdir(mode=0o700)
    log = open(work / "weston.out", "wb")
    compositor = spawn(["weston", "--backend=headless-backend.so", "--no-config", "--socket=lumivale-e2e",
                        "--width=1280", "--height=1024", "--idle-time=0"],
                       env=dict(os.environ, XDG_RUNTIME_DIR=str(runtime)), stdout=log, stderr=log)
    socket = runtime / "lumivale-e2e"
    if not wait_ready(compositor, socket.is_socket):
        end(compositor)
        raise RuntimeError(f"weston did not start: {(work / 'weston.out').read_text()[-500:]}")
    yield str(socket)
    end(compositor)
    log.close()


class Desk:
    """One scenario's user, on one of the session's screens: the program
    started, its window found, keys sent and what it shows, stores and leaves."""

    def __init__(self, build, screens, folder, monkeypatch):
        self.build = build
        self.title = build["title"]
        # The title as xdotool's (POSIX) patterns take it.
        self.title_pattern = "^" + re.escape(self.title) + "$"
        self.vantrel = build["vantrel"]
        self.screens = screens
        self.work = folder
        self.env = monkeypatch
        self.processes = []
        self.own_screens = []
        self.app = None
        self.wid = None
        self.screen = None
        # For the listeners and the scripts run on a bus of their own.
        monkeypatch.setenv("LUMIVALE_TITLE", self.title)
        monkeypatch.setenv("LUMIVALE_TITLE_PATTERN", self.title_pattern)
        self.fresh_user("user")
        self.on("openbox", "1280x1024")

    # -- screens --------------------------------------------------------
    def use(self, screen):
        self.screen = screen
        self.env.setenv("DISPLAY", screen.display)
        return screen

    def on(self, manager, size):
        """The session's screen of SIZE under MANAGER (None: no manager)."""
        return self.use(self.screens.get(manager, size))

    def own_screen(self, manager, size):
        """A screen for this scenario alone, for one that harms its manager."""
        screen = Screen(size, manager)
        self.own_screens.append(screen)
        return self.use(screen)

    # -- the user -------------------------------------------------------
    def fresh_user(self, name):
        """A home and every XDG folder of the user's own, apart from the home
        (so a program that took the home's folders for them is caught): the
        machine's Wine prefixes and Steam libraries decide nothing, and
        thumbnails and the Trash land in the scenario's folders."""
        user = self.work / name
        folders = {"HOME": "home", "XDG_CONFIG_HOME": "config", "XDG_CACHE_HOME": "cache", "XDG_DATA_HOME": "data",
                   "XDG_STATE_HOME": "state", "XDG_RUNTIME_DIR": "runtime"}
        for variable, sub in folders.items():
            (user / sub).mkdir(parents=True, exist_ok=True)
            self.env.setenv(variable, str(user / sub))
        (user / "runtime").chmod(0o700)
        self.env.setenv("XDG_DATA_DIRS", "/usr/local/share:/usr/share")
        self.env.setenv("XDG_CONFIG_DIRS", "/etc/xdg")
        self.env.delenv("WINEPREFIX", raising=False)

    @property
    def config(self):
        return Path(os.environ["XDG_CONFIG_HOME"]) / "Tessivar" / "Vantrel"

    def value_of(self, hive, name):
        """The text stored under NAME in HIVE, "" when none is."""
        try:
            text = (self.config / hive).read_text(errors="surrogateescape")
        except FileNotFoundError:
            return ""
        found = re.search(rf'^"{re.escape(name)}"="([^"]*)"', text, re.MULTILINE)
        return found.group(1) if found else ""

    def stored(self):
        """LEFT TOP WIDTH HEIGHT and whether maximised, as the last close stored them."""
        return " ".join(self.value_of("user.reg", k) for k in ("Left", "Top", "Width", "Height", "Maximised"))

    def store_placement(self, left, top, width, height, maximised):
        """Stores the window's placement as a close would have left it."""
        desktop.wine_registry(self.config / "user.reg", r"[Software\\Tessivar\\Skarvel\\Vantrel] 1",
                              {"Left": left, "Top": top, "Width": width, "Height": height, "Maximised": maximised})

    def store_settings(self, values):
        desktop.wine_registry(self.config / "user.reg", r"[Software\\Tessivar\\Skarvel\\Vantrel\\Settings]", values)

    def store_game(self, game):
        desktop.wine_registry(self.config / "system.reg", r"[Software\\Tessivar\\Skarvel]", {"EverQuestPath": game})

    def make_game(self, name, *pictures):
        """A game folder under the scenario's, with pictures ("NAME:W:H:LEFT[:RIGHT]")."""
        game = Path(name) if Path(name).is_absolute() else self.work / name
        (game / "Screenshots").mkdir(parents=True, exist_ok=True)
        (game / "EverQuest.exe").touch()
        (game / "eqclient.ini").touch()
        for picture in pictures:
            file, *numbers = picture.split(":")
            self.make_bmp(game / "Screenshots" / file, *numbers)
        return game

    def make_bmp(self, path, width, height, left, right=None):
        subprocess.run([self.build["makebmp"], path, str(width), str(height), left, *([right] if right else [])],
                       check=True)

    # -- the program ----------------------------------------------------
    def spawn(self, args, **kwargs):
        process = spawn([str(a) for a in args], **kwargs)
        self.processes.append(process)
        return process

    def start(self, *args, program=None, **kwargs):
        self.app = self.spawn([program or self.vantrel, *args], **kwargs)
        return self.app

    def program_for_everyone(self, folder):
        """A copy of the program in folder, for a user the checkout's folders may keep out."""
        copy = Path(folder) / Path(self.vantrel).name
        shutil.copyfile(self.vantrel, copy)
        copy.chmod(0o755)
        return copy

    def main_window(self):
        """Whether the program's window shows; it is then self.wid."""
        if not wait_for(lambda: desktop.has_window(self.title_pattern)):
            return False
        self.wid = desktop.window_named(self.title_pattern)
        return self.wid is not None

    def started(self, *args, **kwargs):
        """Starts the program and waits for its window; fails the scenario if none comes."""
        self.start(*args, **kwargs)
        assert self.main_window(), "no main window"
        return self.app

    def keys(self, *keys):
        desktop.xdotool("windowactivate", "--sync", self.wid)
        desktop.xdotool("key", "--clearmodifiers", *keys)

    def window_keys(self, *keys):
        """Keys sent to the window itself, where no manager activates it."""
        desktop.xdotool("key", "--window", self.wid, *keys)

    def gone(self, process=None):
        return (process or self.app).poll() is not None

    def stop(self, keys=None):
        (keys or self.keys)("alt+x")
        return wait_for(self.gone)

    def end_all(self):
        for process in self.processes:
            end(process)
        self.processes = []

    # -- what it shows --------------------------------------------------
    def geometry(self, wid=None):
        return desktop.geometry(wid or self.wid)

    def outer(self, wid=None):
        return desktop.outer(wid or self.wid)

    def placed(self):
        return " ".join(str(n) for n in self.outer())

    def placed_as(self, place):
        return self.placed() == place

    def outer_is(self, width, height):
        return self.outer()[2:] == (width, height)

    def size_is(self, wid, width, height):
        return desktop.geometry(wid)[2:] == (width, height)

    def pixel(self, x, y):
        """The colour at client point x y of the main window, as RRGGBB."""
        left, top, _, _ = self.geometry()
        return desktop.colour_at(left + x, top + y) if left is not None else ""

    def colour_is(self, x, y, colour):
        return self.pixel(x, y) == colour

    def view_colour_is(self, x, y, colour):
        """The view's point x y: the list column is 140 wide and the view starts 45 down."""
        return self.colour_is(140 + x, 45 + y, colour)

    def shows(self, x, y, colour):
        """Whether the view comes to show COLOUR at x y."""
        return wait_for(lambda: self.view_colour_is(x, y, colour))

    def is_maximised(self):
        return desktop.is_maximised(self.wid)

    def listener(self, script, *args, seconds=120):
        """An AT-SPI listener in a session bus of its own, after the program's path: (code, output)."""
        return self.on_bus(["/usr/bin/python3", desktop.HERE / script, self.vantrel, *args], seconds)

    def on_bus(self, command, seconds=120, **kwargs):
        """COMMAND in a session bus of its own, for at most SECONDS: (code, what it printed)."""
        done = subprocess.run(["timeout", str(seconds), "dbus-run-session", "--", *[str(a) for a in command]],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, check=False, **kwargs)
        return done.returncode, done.stdout.decode("utf-8", "surrogateescape")

    def on_bus_script(self, script, *args, seconds=120, **kwargs):
        """A bash script run in a session bus of its own, its arguments $0, $1...: (code, what it printed)."""
        return self.on_bus(["bash", "-c", script, *args], seconds, **kwargs)

    def close(self):
        self.end_all()
        for screen in self.own_screens:
            screen.close()


@pytest.fixture
def desk(build, screens, work, request, monkeypatch):
    folder = work / re.sub(r"[^A-Za-z0-9_.-]+", "-", request.node.name)
    folder.mkdir()
    found = Desk(build, screens, folder, monkeypatch)
    yield found
    found.close()


def outcome_lines(said):
    """A listener's failures and its last line, for an assertion's message."""
    lines = said.strip().splitlines()
    return "; ".join([line for line in lines if line.startswith("FAIL")] + lines[-1:])
