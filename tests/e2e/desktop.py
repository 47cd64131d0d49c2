"""The desktop the end-to-end scenarios drive the real program on: X servers
with a window manager, the program's own window found by its title, keys and
clicks in (xdotool), window geometry, files, settings and screen pixels out."""
import os
import re
import shutil
import signal
import subprocess
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
CHECKOUT = HERE.parent.parent
# What a condition is given to come true; a deadline, never a pause, decides how long.
DEADLINE = 20
# Managers that want a session bus, and would talk to a session manager and
# composite were they let: each gets a bus of its own.
MANAGERS = {
    "openbox": ["openbox"],
    "icewm": ["icewm"],
    "fluxbox": ["fluxbox"],
    "xfwm4": ["dbus-run-session", "xfwm4", "--compositor=off", "--sm-client-disable"],
    "mutter": ["dbus-run-session", "mutter", "--x11", "--replace", "--sm-disable"],
}


def wait_for(condition, seconds=DEADLINE):
    """Whether condition() comes true before the deadline, looked at until then."""
    deadline = time.monotonic() + seconds
    while not condition():
        if time.monotonic() >= deadline:
            return False
        time.sleep(0.05)
    return True


def wait_ready(process, condition):
    """Whether a server started in the background becomes ready, for as long as
    it runs: a loaded machine only makes it slower (the test's own time limit
    still bounds the wait), and one that has ended will never be ready."""
    while not condition():
        if process.poll() is not None:
            return condition()
        time.sleep(0.05)
    return True


def output(*args, env=None):
    """What a tool prints, "" if it is missing or fails before printing."""
    try:
        return subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env,
                              check=False).stdout.decode("utf-8", "surrogateescape")
    except FileNotFoundError:
        return ""


def succeeds(*args, env=None):
    return subprocess.run(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env,
                          check=False).returncode == 0


def require_tools(*names):
    """A tool the suite drives that is not installed is an error, never a skip."""
    missing = [n for n in names if shutil.which(n) is None]
    if missing:
        raise RuntimeError(f"not installed: {' '.join(missing)} (scripts/install-deps.sh installs them)")


def end(process):
    """Ends a process the suite started, and its group, and reaps it: a program
    killed but not yet gone still holds its single-instance mark."""
    if process.poll() is None:
        try:
            os.killpg(process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
    process.wait()


def spawn(args, **kwargs):
    """A process in a group of its own, so that what it starts ends with it."""
    kwargs.setdefault("stdout", subprocess.DEVNULL)
    kwargs.setdefault("stderr", subprocess.DEVNULL)
    return subprocess.Popen(args, start_new_session=True, **kwargs)


def wm_ready(display):
    """As EWMH has it: the root names a window that names itself and its
    manager, so a manager that died (its mark left on the root) is not taken
    for one."""
    env = dict(os.environ, DISPLAY=display)
    found = re.search(r"(0x[0-9a-f]+)$", output("xprop", "-root", "_NET_SUPPORTING_WM_CHECK", env=env).strip())
    if not found:
        return False
    child = found.group(1)
    own = re.search(r"(0x[0-9a-f]+)$", output("xprop", "-id", child, "_NET_SUPPORTING_WM_CHECK", env=env).strip())
    return bool(own) and own.group(1) == child and " = " in output("xprop", "-id", child, "_NET_WM_NAME", env=env)


class Screen:
    """An X server of SIZE ("WxH") with MANAGER (or none). -ac lets the
    scenario that runs as an unprivileged user reach it. Xvfb finds a free
    number itself: in a private /tmp the lock files of the servers outside are
    not seen, but their sockets (in the abstract namespace) are, so a number
    guessed from the lock files may be taken."""

    def __init__(self, size, manager=None):
        # A manager that is not installed fails the scenarios that ask for it.
        require_tools("Xvfb", *(c for c in (MANAGERS[manager] if manager else []) if not c.startswith("-")))
        self.size = size
        self.width, self.height = (int(n) for n in size.split("x"))
        self.manager_name = manager
        self.manager = None
        readable, writable = os.pipe()
        self.server = spawn(["Xvfb", "-displayfd", str(writable), "-ac", "-screen", "0", f"{size}x24"],
                            pass_fds=(writable,))
        os.close(writable)
        # The server writes its display's number once it takes clients; its end closes the pipe.
        with os.fdopen(readable) as number:
            line = number.readline().strip()
        if not line:
            end(self.server)
            raise RuntimeError(f"the X server of {size} did not start")
        self.display = f":{line}"
        if manager:
            self.start_manager()

    def start_manager(self):
        command = MANAGERS[self.manager_name]
        if command[0] == "dbus-run-session":
            command = [command[0], "--", *command[1:]]
        self.manager = spawn(command, env=dict(os.environ, DISPLAY=self.display))
        if not wait_ready(self.manager, lambda: wm_ready(self.display)):
            raise RuntimeError(f"{self.manager_name} did not start on {self.display}")

    def close(self):
        if self.manager is not None:
            end(self.manager)
        end(self.server)


def colour_at(x, y):
    """The colour at screen point x y, as RRGGBB."""
    said = output("import", "-window", "root", "-crop", f"1x1+{x}+{y}", "-depth", "8", "txt:-")
    found = re.findall(r"#([0-9A-F]{6})", said.strip().splitlines()[-1] if said.strip() else "")
    return found[0] if found else ""


def window_named(pattern):
    """The first visible window whose name matches the (POSIX) pattern, or None."""
    found = output("xdotool", "search", "--onlyvisible", "--name", pattern).split()
    return found[0] if found else None


def windows_named(pattern):
    return output("xdotool", "search", "--onlyvisible", "--name", pattern).split()


def has_window(pattern):
    return window_named(pattern) is not None


def no_window(pattern):
    return window_named(pattern) is None


def geometry(wid):
    """X Y W H of the window's client area."""
    said = output("xwininfo", "-id", str(wid))
    values = [re.search(rf"{key}:\s*(-?\d+)", said) for key in
              ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height")]
    return tuple(int(v.group(1)) for v in values) if all(values) else (None, None, None, None)


def outer(wid):
    """X Y W H of the whole window, the manager's frame included."""
    x, y, w, h = geometry(wid)
    if x is None:
        return (None, None, None, None)
    # No manager, no frame: the property is not there.
    extents = re.search(r"= ([0-9, ]+)$", output("xprop", "-id", str(wid), "_NET_FRAME_EXTENTS").strip())
    left = right = top = bottom = 0
    if extents:
        left, right, top, bottom = (int(n) for n in extents.group(1).replace(" ", "").split(","))
    return (x - left, y - top, w + left + right, h + top + bottom)


def is_maximised(wid):
    return "MAXIMIZED_VERT" in output("xprop", "-id", str(wid), "_NET_WM_STATE")


def unmaximise(wid):
    succeeds("wmctrl", "-ir", str(wid), "-b", "remove,maximized_vert,maximized_horz")


def maximise(wid):
    succeeds("wmctrl", "-ir", str(wid), "-b", "add,maximized_vert,maximized_horz")


def xdotool(*args):
    subprocess.run(["xdotool", *[str(a) for a in args]], stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=False)


def clipboard(target):
    """What the clipboard offers as TARGET, as bytes (None when it cannot)."""
    done = subprocess.run(["xclip", "-selection", "clipboard", "-t", target, "-o"], stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL, check=False)
    return done.stdout if done.returncode == 0 else None


def clipboard_text(target):
    said = clipboard(target)
    return None if said is None else said.decode("utf-8", "surrogateescape").replace("\r", "")


def clipboard_targets():
    return (clipboard_text("TARGETS") or "").split("\n")


def picture_size(path):
    """WxH of a picture file, "" when it is none."""
    return output("identify", "-format", "%wx%h", str(path))


def wine_registry(path, section, values):
    """Writes a Wine registry file of one SECTION holding VALUES (name: text)."""
    path.parent.mkdir(parents=True, exist_ok=True)
    lines = ["WINE REGISTRY Version 2", "", section] + [f'"{k}"="{v}"' for k, v in values.items()]
    path.write_bytes(b"\n".join(os.fsencode(line) for line in lines) + b"\n")
