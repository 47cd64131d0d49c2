"""What the program does with files as the desktop sees it: the editor it
starts, the file manager it asks, names as the file system has them, copies
and moves, the gallery's thumbnails, clipboard, drag and Trash."""
import filecmp
import hashlib
import os
import shutil
import subprocess
import urllib.parse
from pathlib import Path

import desktop
from desktop import HERE, wait_for, xdotool

# The names of two files whose bytes matter: markup, and a name that is not UTF-8.
MARKUP = "eq<i>000001.bmp?<br><br><br><!--raid.bmp"
LATIN1 = os.fsdecode(b"eq\xe9latin1.bmp")
# How Qt shows the Latin-1 byte: as U+FFFD.
LATIN1_SHOWN = "eq\ufffdlatin1.bmp"
# The noise of a bus started for one scenario.
NOISE = ("dbus-daemon", "SpiRegistry", "fd limit")


def said_without_noise(said):
    return "\n".join(line for line in said.splitlines() if not any(n in line for n in NOISE))


def test_edit_starts_the_desktops_bitmap_editor(desk):
    apps = desk.work / "edit" / "desktop"
    (apps / "data" / "applications").mkdir(parents=True)
    (apps / "system").mkdir()
    desk.env.setenv("XDG_DATA_HOME", str(apps / "data"))
    desk.env.setenv("XDG_DATA_DIRS", str(apps / "system"))

    def fake_app(name, categories):
        """An application for BMP files that records how it was started."""
        script = apps / f"{name}.sh"
        script.write_text(f'#!/bin/sh\n{{ printf "%s\\n" "$(pwd)" "$#" "$@"; }} > "{apps}/{name}.ran"\n')
        script.chmod(0o755)
        (apps / "data" / "applications" / f"{name}.desktop").write_text(
            f"[Desktop Entry]\nType=Application\nName={name}\nExec={script} %f\nMimeType=image/bmp;\n"
            f"Categories={categories}\n")

    own = desk.build["desktop_id"]
    fake_app("viewer", "Graphics;Viewer;")
    fake_app(own, "Graphics;Viewer;")
    fake_app("paint", "Graphics;RasterGraphics;")
    cache = apps / "data" / "applications" / "mimeinfo.cache"
    cache.write_text(f"[MIME Cache]\nimage/bmp=viewer.desktop;{own}.desktop;paint.desktop;\n")
    (Path(os.environ["XDG_CONFIG_HOME"]) / "mimeapps.list").write_text(
        "[Default Applications]\nimage/bmp=viewer.desktop;\n")
    game = desk.make_game(desk.work / "edit" / "game", "eq1.bmp:320:200:FF0000", "eq2.bmp:320:200:00FF00")
    desk.started("-p", "game", cwd=desk.work / "edit")
    desk.keys("alt+e")
    ran = apps / "paint.ran"
    assert wait_for(lambda: ran.exists() and ran.stat().st_size > 0), "the editor never started"
    lines = ran.read_text().splitlines()
    assert lines[0] == str(game / "Screenshots"), f"in the picture folder ({lines[0]})"
    assert lines[1:] == ["1", str(game / "Screenshots" / "eq1.bmp")], \
        f"one argument, the absolute path ({lines[2:]})"
    # Now only viewers know BMP files: Edit must start none of them.
    (apps / "data" / "applications" / "paint.desktop").unlink()
    ran.unlink()
    cache.write_text(f"[MIME Cache]\nimage/bmp=viewer.desktop;{own}.desktop;\n")
    desk.stop()
    desk.started("-p", "game", cwd=desk.work / "edit")
    desk.keys("alt+e", "alt+n")
    # Alt+N is handled after Edit returned: once its picture shows, Edit has done what it does.
    assert desk.shows(100, 100, "00FF00"), "the program goes on"
    assert not (apps / "viewer.ran").exists(), "no viewer started"
    assert not (apps / f"{own}.ran").exists(), "no second copy started"
    assert not ran.exists(), "nothing else either"
    desk.stop()


def test_show_in_file_manager_asks_the_file_manager_on_the_session_bus(desk):
    game = desk.make_game("fm")
    name = os.fsdecode(b"eq 000001\xe9.bmp")
    desk.make_bmp(game / "Screenshots" / name, 320, 200, "FF0000")
    # A bus of its own, where a stand-in file manager records what it is asked.
    # The menu's letter is pressed until the stand-in has been asked: the first
    # press may come before the menu shows.
    desk.on_bus_script('''
      /usr/bin/python3 "$1" "$3/shown" "$3/owned" &
      fm=$!
      until [ -s "$3/owned" ]; do kill -0 "$fm" || exit 1; sleep 0.05; done
      "$0" -p "$2" >/dev/null 2>&1 &
      app=$!
      until xdotool search --onlyvisible --name "$LUMIVALE_TITLE_PATTERN" >/dev/null 2>&1; do sleep 0.05; done
      wid=$(xdotool search --onlyvisible --name "$LUMIVALE_TITLE_PATTERN" | head -n 1)
      xdotool windowactivate --sync "$wid" key --clearmodifiers Menu
      until [ -s "$3/shown" ]; do xdotool key i; sleep 0.2; done
      kill "$app" "$fm"; wait "$app"''', desk.vantrel, HERE / "file_manager.py", game, game)
    folder_uri = "file://" + urllib.parse.quote(f"{game}/Screenshots/")
    asked = (game / "shown").read_text().splitlines() if (game / "shown").exists() else []
    assert sum(line.startswith("ShowItems") for line in asked) == 1, f"ShowItems was called once ({asked})"
    assert asked[1] == f"'{folder_uri}eq%20000001%E9.bmp'", "with the file's URI made from its bytes"
    assert asked[2] == "startup ''", "and an empty startup id"


def test_names_as_the_file_system_has_them(desk):
    game = desk.make_game("names", "eq000001.bmp:320:200:FF0000")
    pics = game / "Screenshots"
    shutil.copy(pics / "eq000001.bmp", pics / MARKUP)
    shutil.copy(pics / "eq000001.bmp", pics / LATIN1)
    # The list: eq000001.bmp, the markup name, the Latin-1 name (sorted by their bytes);
    # Last and Delete twice takes the Latin-1 name, then the markup one.
    _, said = desk.on_bus_script('''
      /usr/bin/python3 -c "import pyatspi; pyatspi.Registry.getDesktop(0).childCount" 2>/dev/null
      QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$0" -p "$1" >/dev/null 2>&1 &
      app=$!
      for step in 2 3; do
        until xdotool search --onlyvisible --name "$LUMIVALE_TITLE_PATTERN" >/dev/null 2>&1; do sleep 0.05; done
        wid=$(xdotool search --onlyvisible --name "$LUMIVALE_TITLE_PATTERN" | head -n 1)
        xdotool windowactivate --sync "$wid" key --clearmodifiers alt+l alt+d
        echo "box $step:"
        /usr/bin/python3 "$2" Confirm
        xdotool key Return
        until [ "$(ls "$1/Screenshots" | wc -l)" -lt $((4 - step + 1)) ]; do sleep 0.05; done
      done
      kill "$app"; wait "$app"''', desk.vantrel, game, HERE / "atspi_read.py")
    said = said_without_noise(said)
    assert f"Delete {LATIN1_SHOWN}?" in said, f"the last box names the Latin-1 file as shown ({said})"
    assert f"Delete {MARKUP}?" in said, "the box before names the markup file as it is"
    assert os.listdir(pics) == ["eq000001.bmp"], "what was asked about is what went; the other file stays"


def test_copies_and_moves_by_the_same_names(desk):
    game = desk.make_game("transfers", "eq000001.bmp:320:200:FF0000")
    pics = game / "Screenshots"
    (pics / "copied").mkdir()
    (pics / "moved").mkdir()
    shutil.copy(pics / "eq000001.bmp", pics / MARKUP)
    desk.make_bmp(pics / LATIN1, 300, 200, "00FF00")
    for name in (MARKUP, LATIN1):
        subprocess.run(["touch", "-d", "2024-03-01 12:00", pics / name], check=True)
        (pics / name).chmod(0o640)
        shutil.copy2(pics / name, desk.work / name)
    # Last is the Latin-1 name: copied, then moved (the dialog opens where the
    # copy went); the markup name, selected after the move, the same way.
    _, said = desk.on_bus_script('''
      /usr/bin/python3 -c "import pyatspi; pyatspi.Registry.getDesktop(0).childCount" 2>/dev/null
      QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$0" -p "$1" >/dev/null 2>&1 &
      app=$!
      act() {
        until xdotool search --onlyvisible --name "$LUMIVALE_TITLE_PATTERN" >/dev/null 2>&1; do sleep 0.05; done
        wid=$(xdotool search --onlyvisible --name "$LUMIVALE_TITLE_PATTERN" | head -n 1)
        xdotool windowactivate --sync "$wid" key --clearmodifiers "$@"
      }
      for name in "$3" "$4"; do
        if [ "$name" = "$3" ]; then act alt+l alt+c; else act alt+c; fi
        echo "box: $(/usr/bin/python3 "$2" "Copy to" $([ "$name" = "$4" ] && echo ..) copied)"
        until [ -e "$1/Screenshots/copied/$name" ]; do sleep 0.05; done
        act alt+m
        echo "box: $(/usr/bin/python3 "$2" "Move to" .. moved)"
        until [ ! -e "$1/Screenshots/$name" ]; do sleep 0.05; done
      done
      kill "$app"; wait "$app"''', desk.vantrel, game, HERE / "atspi_save.py", LATIN1, MARKUP, seconds=180)
    boxes = [line for line in said.splitlines() if line.startswith("box: ")]
    assert boxes.count(f"box: {LATIN1_SHOWN}") == 2, \
        f"the copy and move boxes propose the Latin-1 name as shown ({boxes})"
    assert boxes.count(f"box: {MARKUP}") == 2, "and the markup name as it is"
    for name in (LATIN1, MARKUP):
        for folder in ("copied", "moved"):
            kept, there = desk.work / name, pics / folder / name
            assert there.exists() and filecmp.cmp(kept, there, shallow=False), \
                f"{folder} holds the very file by its own bytes"
            assert (int(there.stat().st_mtime), there.stat().st_mode & 0o777) == \
                (int(kept.stat().st_mtime), kept.stat().st_mode & 0o777), "with its date and mode kept"
    assert sorted(os.listdir(pics)) == ["copied", "eq000001.bmp", "moved"], \
        "only the moved files left the game folder"


def test_copies_in_the_format_their_names_ask_for(desk):
    game = desk.make_game("formats", "eq000001.bmp:3840:2160:FF0000:0000FF")
    pics = game / "Screenshots"
    shared = pics / "shared"
    shared.mkdir()
    # The first dialog is led into the folder; the next ones open there.
    desk.on_bus_script('''
      /usr/bin/python3 -c "import pyatspi; pyatspi.Registry.getDesktop(0).childCount" 2>/dev/null
      QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$0" -p "$1" >/dev/null 2>&1 &
      app=$!
      until xdotool search --onlyvisible --name "$LUMIVALE_TITLE_PATTERN" >/dev/null 2>&1; do sleep 0.05; done
      wid=$(xdotool search --onlyvisible --name "$LUMIVALE_TITLE_PATTERN" | head -n 1)
      into=shared
      for name in share.png share.jpg share.bmp; do
        xdotool windowactivate --sync "$wid" key --clearmodifiers alt+c
        /usr/bin/python3 "$2" "Copy to" --name "$name" $into >/dev/null
        into=
        until [ -e "$1/Screenshots/shared/$name" ]; do sleep 0.05; done
      done
      kill "$app"; wait "$app"''', desk.vantrel, game, HERE / "atspi_save.py", seconds=180)

    def pixels(path):
        return hashlib.md5(subprocess.run(["convert", path, "-depth", "8", "rgb:-"], stdout=subprocess.PIPE,
                                          stderr=subprocess.DEVNULL, check=False).stdout).hexdigest()

    shot = pics / "eq000001.bmp"
    assert desktop.output("identify", "-format", "%m", shared / "share.png") == "PNG", "share.png is a PNG"
    assert pixels(shared / "share.png") == pixels(shot), "of the screenshot's very pixels"
    assert int((shared / "share.png").stat().st_mtime) == int(shot.stat().st_mtime), "with the screenshot's date"
    assert desktop.output("identify", "-format", "%m %wx%h", shared / "share.jpg") == "JPEG 3840x2160", \
        "share.jpg is a JPEG of its size"
    assert filecmp.cmp(shared / "share.bmp", shot, shallow=False), "share.bmp is the file's own bytes"
    assert sorted(os.listdir(shared)) == ["share.bmp", "share.jpg", "share.png"], \
        "and nothing else was left beside them"


# A scenario script's start: the program, readable over AT-SPI, on the game
# folder $1, its window $wid; it is ended however the script ends, so that no
# copy of it is left to take the next one's start.
SHOWN_ACCESSIBLE = '''
  /usr/bin/python3 -c "import pyatspi; pyatspi.Registry.getDesktop(0).childCount" 2>/dev/null
  QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$0" -p "$1" >/dev/null 2>&1 &
  app=$!
  trap 'kill "$app"; wait "$app"' EXIT
  until xdotool search --onlyvisible --name "$LUMIVALE_TITLE_PATTERN" >/dev/null 2>&1; do sleep 0.05; done
  wid=$(xdotool search --onlyvisible --name "$LUMIVALE_TITLE_PATTERN" | head -n 1)'''


def png_size(path):
    """A PNG's width and height, from its header."""
    head = Path(path).read_bytes()[:24]
    assert head[:8] == b"\x89PNG\r\n\x1a\n" and head[12:16] == b"IHDR", f"{path} is a PNG"
    return int.from_bytes(head[16:20], "big"), int.from_bytes(head[20:24], "big")


def test_a_smaller_copy_is_chosen_in_copy_to(desk):
    # An odd height, so that a proportion cut short instead of rounded is seen.
    game = desk.make_game("smaller", "eq000001.bmp:1920:1081:FF0000:0000FF")
    pics = game / "Screenshots"
    shared = pics / "shared"
    shared.mkdir()
    code, said = desk.on_bus_script(SHOWN_ACCESSIBLE + '''
      copy() {
        xdotool windowactivate --sync "$wid" key --clearmodifiers alt+c
        /usr/bin/python3 "$2" "Copy to" --size "$1" --name "$3" $4 2>&1 | sed 1d; [ "${PIPESTATUS[0]}" = 0 ] || exit 1
        until [ -e "$5/Screenshots/shared/$3" ]; do sleep 0.05; done
      }
      copy "Half size" "$2" half.png shared "$1"
      copy 1200 "$2" narrow.png "" "$1"
      copy "Full size" "$2" full.png "" "$1"''', desk.vantrel, game, HERE / "atspi_save.py", seconds=180)
    boxes = said_without_noise(said).splitlines()
    assert code == 0, f"the three copies were written ({boxes})"
    # Per dialog: what the size box shows as it opens, and whether Alt+Z reached it.
    assert boxes == ["Full size", "the size box", "Half size", "the size box", "1200 wide", "the size box"], \
        "Alt+Z reaches the size box, which opens at the size the last Copy to chose"
    assert png_size(shared / "half.png") == (960, 541), "Half size writes half the picture's width and height"
    # 1081 * 1200 / 1920 is 675.6.
    assert png_size(shared / "narrow.png") == (1200, 676), "a typed width writes that width, the height in proportion"
    assert png_size(shared / "full.png") == (1920, 1081), "and Full size the picture's own"
    assert sorted(os.listdir(shared)) == ["full.png", "half.png", "narrow.png"], "and nothing else was left beside them"
    assert desk.value_of("user.reg", "CopySize") == "Full", "the last choice is the one kept"


def test_the_gallery_copies_several_at_a_smaller_size(desk):
    # Odd sides, so that a half cut short instead of rounded up is seen.
    game = desk.make_game("smaller-several", "eq000001.bmp:640:360:FF0000", "eq000002.bmp:641:361:00FF00",
                          "eq000003.bmp:1920:1081:0000FF")
    pics = game / "Screenshots"
    batch = pics / "batch"
    batch.mkdir()
    code, said = desk.on_bus_script(SHOWN_ACCESSIBLE + '''
      xdotool windowactivate --sync "$wid" key --clearmodifiers ctrl+g Home shift+End alt+c
      /usr/bin/python3 "$2" "Browse for Folder" --folder "$1/Screenshots/batch" --kind "PNG (the same pixels, smaller)" \
        --size "Half size" 2>&1 || exit 1
      for name in eq000001 eq000002 eq000003; do
        until [ -e "$1/Screenshots/batch/$name.png" ]; do sleep 0.05; done
      done''', desk.vantrel, game, HERE / "atspi_save.py", seconds=180)
    boxes = said_without_noise(said).splitlines()
    assert code == 0, f"the three copies were written ({boxes})"
    assert boxes == ["Bitmaps, as they are", "the kind box", "Full size", "the size box"], \
        "Alt+A and Alt+Z reach the picker's kind and size boxes"
    assert sorted(os.listdir(batch)) == ["eq000001.png", "eq000002.png", "eq000003.png"], \
        "the three selected are copied as PNG, and nothing else is left"
    assert [png_size(batch / f"eq00000{i}.png") for i in (1, 2, 3)] == [(320, 180), (321, 181), (960, 541)], \
        "each at half its own size"
    assert desk.value_of("user.reg", "CopySize") == "Half", "and the size is kept for the next copy"


def test_the_gallery(desk):
    game = desk.make_game("gallery", "eq000001.bmp:320:200:FF0000", "eq000002.bmp:320:200:00FF00",
                          "eq000003.bmp:320:200:0000FF", "eq000004.bmp:320:200:FFFF00", "eq000005.bmp:320:200:00FFFF")
    for i in range(6, 301):
        desk.make_bmp(game / "Screenshots" / f"eq{i:06d}.bmp", 160, 100, "808080")
    cache = Path(os.environ["XDG_CACHE_HOME"]) / "thumbnails"
    trash = Path(os.environ["XDG_DATA_HOME"]) / "Trash" / "files"
    dropped, entered = desk.work / "gallery-dropped", desk.work / "gallery-entered"
    with open(dropped, "wb") as out, open(entered, "wb") as err:
        desk.spawn([desk.build["droptarget"]], stdout=out, stderr=err)

    def thumbnails():
        return sum(len(list((cache / size).glob("*.png"))) for size in ("normal", "large") if (cache / size).is_dir())

    def thumbnail_of(picture):
        """The standard's name: the MD5 of the file's URI, in either size's folder."""
        md5 = hashlib.md5(f"file://{picture}".encode()).hexdigest()
        found = [cache / size / f"{md5}.png" for size in ("large", "normal") if (cache / size / f"{md5}.png").is_file()]
        return found[0] if found else None

    desk.started("-p", game)
    desk.keys("ctrl+g")
    # The sweep beyond the screenful runs only while the machine has a core to
    # spare: on a machine loaded by others it waits, which the message says.
    assert wait_for(lambda: thumbnails() >= 300), \
        f"Ctrl+G makes all 300 thumbnails in the shared cache (got {thumbnails()}; " \
        f"load {os.getloadavg()[0]:.0f} on {os.cpu_count()} cores)"
    picture = game / "Screenshots" / "eq000002.bmp"
    thumb = thumbnail_of(picture)
    assert thumb is not None, "a thumbnail is named after its picture's URI"
    assert desktop.output("identify", "-format", "%[Thumb::URI] %[Thumb::MTime] %[Thumb::Size]", thumb) == \
        f"file://{picture} {int(picture.stat().st_mtime)} {picture.stat().st_size}", \
        "and says which file it shows and as of when"
    assert thumb.stat().st_mode & 0o777 == 0o600, "mode 0600"
    # The gallery's current thumbnail is the list's selection, the first picture.
    desk.keys("Right", "Return")
    assert desk.shows(205, 160, "00FF00"), "Enter on the second thumbnail shows its picture in the window"
    desk.keys("ctrl+g", "shift+Right", "shift+Right")
    # Three selected: Ctrl+C offers their files, as a file manager pastes them.
    three = "\n".join(f"file://{game}/Screenshots/eq00000{i}.bmp" for i in (2, 3, 4))
    desk.keys("ctrl+c")
    assert wait_for(lambda: (desktop.clipboard_text("text/uri-list") or "").rstrip("\n") == three), \
        "Ctrl+C of three offers the three files"
    assert desktop.clipboard_text("x-special/gnome-copied-files").rstrip("\n") == f"copy\n{three}", \
        "and to file managers as three files copied"
    assert "image/png" not in desktop.clipboard_targets(), "and no picture, which would stand for one"
    # A drag of one of them carries all three (the third tile: 144 pixels a cell).
    assert wait_for(lambda: desktop.has_window("^Drop target$")), "no drop target"
    x, y, _, _ = desk.geometry()
    xdotool("mousemove", "--sync", x + 2 * 144 + 72, y + 50, "mousedown", 1)
    for step in range(1, 9):
        xdotool("mousemove", "--sync", x + 360 + step * 60, y + 60 + step * 30)
    xdotool("mousemove", "--sync", 1050, 400)
    assert wait_for(lambda: "entered" in entered.read_text().splitlines()), "the gallery's drag reaches the target"
    xdotool("mousemove", "--sync", 1052, 402)
    xdotool("mousemove", "--sync", 1054, 404, "mouseup", 1)
    assert wait_for(lambda: dropped.read_text().rstrip("\n") == three), "the target gets the three files"
    xdotool("mousemove", "--sync", x + 200, y + 200)
    desk.keys("Delete")
    assert wait_for(lambda: desktop.has_window("^Confirm$")), "no question before three go to the Trash"
    xdotool("key", "Return")
    names = [f"eq00000{i}.bmp" for i in (2, 3, 4)]
    assert wait_for(lambda: all((trash / n).is_file() for n in names)), \
        "three selected go to the Trash after one question"
    assert not picture.exists(), "gone from the picture folder"
    assert (game / "Screenshots" / "eq000001.bmp").exists(), "the one before them stays"
    assert (game / "Screenshots" / "eq000005.bmp").exists(), "the one after them stays"
    assert len(os.listdir(trash)) == 3, "the Trash holds those three alone"
    desk.keys("Escape")
    assert desk.shows(205, 160, "00FFFF"), "Escape brings the controls back, at the entry after the three"
    desk.stop()
