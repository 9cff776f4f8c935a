#!/usr/bin/env python3
"""The editor as a native Wayland client, under a headless weston.

Each case starts its own weston (headless back end, a socket of its own, a
private XDG_RUNTIME_DIR) and runs a copy of the editor on it with
QT_QPA_PLATFORM=wayland. The headless compositor has no input devices, so no
key or click can be sent; the cases look at what the compositor shows
(its screenshooter, allowed with --debug; the pixman renderer, since the
headless default draws nothing) and at the files the editor writes.
Exits with 77 (skipped) only when weston cannot be started at all.

    wayland_test.py --editor PATH --browser PATH CASE
"""

import argparse
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zlib
from pathlib import Path

SKIPPED = 77
START_TIMEOUT = 60
STEP_TIMEOUT = 20
SHOT_TIMEOUT = 5
BACKGROUND = (0x20, 0x60, 0x40)


class Failure(Exception):
    pass


class Skip(Exception):
    pass


def wait_for(what, condition, timeout=STEP_TIMEOUT, interval=0.1):
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure(f"timed out after {timeout} s waiting for {what}")
        time.sleep(interval)


def expect(condition, message):
    if not condition:
        raise Failure(message)


def read_png(path):
    """(width, height, rows of (r, g, b) tuples) of an 8-bit RGB or RGBA PNG, as weston writes them."""
    data = Path(path).read_bytes()
    expect(data[:8] == b"\x89PNG\r\n\x1a\n", f"{path} is not a PNG")
    position, idat, header = 8, b"", None
    while position < len(data):
        length, kind = struct.unpack(">I4s", data[position:position + 8])
        body = data[position + 8:position + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        position += 12 + length
    width, height, depth, colour, _, _, interlace = header
    expect(depth == 8 and colour in (2, 6) and interlace == 0, f"{path}: unexpected PNG format {header}")
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            left = line[x - channels] if x >= channels else 0
            up = previous[x]
            corner = previous[x - channels] if x >= channels else 0
            if kind == 1:
                line[x] = (line[x] + left) & 0xFF
            elif kind == 2:
                line[x] = (line[x] + up) & 0xFF
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[x] = (line[x] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 0xFF
        rows.append([tuple(line[x:x + 3]) for x in range(0, stride, channels)])
        previous = line
    return width, height, rows


class Compositor:
    """A headless weston on a socket of its own."""

    def __init__(self, folder):
        self.folder = folder
        self.runtime = folder / "runtime"
        self.runtime.mkdir(mode=0o700)
        self.socket = f"wayland-larkspire-{os.getpid()}"
        self.process = None

    def __enter__(self):
        if not shutil.which("weston"):
            raise Skip("weston is not installed")
        config = self.folder / "weston.ini"
        # A plain background and no panel: the window is whatever differs from it.
        config.write_text("[shell]\nbackground-color=0xff%02x%02x%02x\npanel-position=none\n" % BACKGROUND)
        self.process = subprocess.Popen(
            ["weston", "--backend=headless-backend.so", "--use-pixman", f"--socket={self.socket}", "--width=1024",
             "--height=768", "--debug", f"--config={config}", "--idle-time=0"],
            env=self.env(), cwd=self.folder, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=open(self.folder / "weston.log", "wb"))
        deadline = time.monotonic() + STEP_TIMEOUT
        while not (self.runtime / self.socket).exists():
            if self.process.poll() is not None or time.monotonic() > deadline:
                log = (self.folder / "weston.log").read_text(errors="replace")
                self.__exit__()
                raise Skip(f"weston could not start:\n{log}")
            time.sleep(0.05)
        return self

    def __exit__(self, *exc):
        if self.process and self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()

    def env(self):
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        env["XDG_RUNTIME_DIR"] = str(self.runtime)
        env["WAYLAND_DISPLAY"] = self.socket
        return env

    def screenshot(self):
        """The output as (width, height, rows); the screenshooter writes a PNG into its folder."""
        shots = self.folder / "shots"
        shots.mkdir(exist_ok=True)
        for old in shots.glob("*.png"):
            old.unlink()
        try:
            result = subprocess.run(["weston-screenshooter"], env=self.env(), cwd=shots, capture_output=True,
                                    text=True, timeout=SHOT_TIMEOUT)
        except subprocess.TimeoutExpired:
            # The picture is taken at the compositor's next repaint, which
            # waits for something on screen to change.
            return None
        files = sorted(shots.glob("*.png"))
        expect(result.returncode == 0 and files, f"weston-screenshooter failed: {result.stderr.strip()}")
        shutil.copy2(files[-1], self.folder / "last-screenshot.png")
        return read_png(files[-1])


def window_box(shot):
    """The bounding box (left, top, width, height) of everything that is not the background."""
    width, height, rows = shot
    xs = [x for row in rows for x, pixel in enumerate(row) if pixel != BACKGROUND]
    ys = [y for y, row in enumerate(rows) if any(pixel != BACKGROUND for pixel in row)]
    if not xs:
        return None
    return min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1


def has_colour(shot, box, colour):
    """Whether a pixel in `box` is `colour` or near it (glyph edges are smoothed into the white)."""
    _, _, rows = shot
    left, top, width, height = box
    return any(all(abs(a - b) <= 80 for a, b in zip(pixel, colour))
               for row in rows[top:top + height] for pixel in row[left:left + width])


def wayland_client_env():
    env = {"QT_QPA_PLATFORM": "wayland"}
    # The web engine refuses to run as root with its sandbox on.
    if os.geteuid() == 0:
        env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"
    return env


class Editor:
    """A copy of the editor in its own folder, where it keeps Settings.ini."""

    def __init__(self, compositor, folder, editor, browser):
        self.compositor = compositor
        self.folder = folder
        self.program = folder / "app" / Path(editor).name
        self.program.parent.mkdir()
        shutil.copy2(editor, self.program)
        for library in Path(browser).parent.glob("liblarkspire-*.so"):
            shutil.copy2(library, self.program.parent / library.name)
        self.settings_path = self.program.parent / "Settings.ini"
        self.home = folder / "home"
        self.home.mkdir()
        self.process = None
        self.runs = 0

    def start(self, *arguments):
        env = self.compositor.env()
        env.update(wayland_client_env())
        env["HOME"] = str(self.home)
        for name in ("XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"):
            env.pop(name, None)
        self.runs += 1
        self.log = self.folder / f"editor-{self.runs}.log"
        self.process = subprocess.Popen([str(self.program), *arguments], cwd=self.folder, env=env,
                                        stdin=subprocess.DEVNULL, stdout=open(self.log, "wb"),
                                        stderr=subprocess.STDOUT)

    def check_running(self):
        if self.process.poll() is not None:
            raise Failure(f"the editor exited with {self.process.returncode}:\n{self.log.read_text(errors='replace')}")

    def terminate(self):
        self.process.terminate()
        code = self.process.wait(STEP_TIMEOUT)
        expect(code == 0, f"SIGTERM ended the editor with {code}:\n{self.log.read_text(errors='replace')}")

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.kill()
            self.process.wait()

    def bounds(self):
        position, section = {}, None
        for line in self.settings_path.read_bytes().decode("cp1251").splitlines():
            line = line.strip()
            if line.startswith("["):
                section = line
            elif section == "[Position]" and "=" in line:
                key, value = line.split("=", 1)
                position[key] = int(value)
        return position


# The cases.

def bounds_and_colours(editor):
    """The window appears at the stored size with the page coloured; SIGTERM writes the same bounds back.

    Left and Top cannot be applied by a Wayland client; they are written back as read, twice over
    (a restart finds them unchanged), while the size is the window's own, frame included."""
    given = {"Left": 140, "Top": 110, "Width": 640, "Height": 480}
    page = editor.folder / "page.lrk"
    page.write_bytes("^url^site^text^ 42 ^br^\r\nплейн\r\n".encode("cp1251"))
    editor.settings_path.write_bytes(("[Position]\n" + "".join(f"{k}={v}\n" for k, v in given.items())
                                      + "[Settings]\nBrowser=0\n").encode("cp1251"))
    for run in range(2):
        editor.start(str(page))

        def shown():
            editor.check_running()
            shot = editor.compositor.screenshot()
            box = shot and window_box(shot)
            # The page is painted: its tags' carets red and keywords blue.
            if box and has_colour(shot, box, (255, 0, 0)) and has_colour(shot, box, (0, 0, 255)):
                return shot, box
            return None
        shot, box = wait_for(f"run {run + 1}: the window with the coloured page on screen", shown, START_TIMEOUT,
                             interval=0.3)
        # The frame may still be settling just after the first paint: the size is read once it holds.
        deadline = time.monotonic() + STEP_TIMEOUT
        while box[2:] != (given["Width"], given["Height"]) and time.monotonic() < deadline:
            time.sleep(0.3)
            shot = editor.compositor.screenshot()
            box = (shot and window_box(shot)) or box
        expect(box[2:] == (given["Width"], given["Height"]),
               f"run {run + 1}: the window on screen is {box[2]}x{box[3]}, stored {given['Width']}x{given['Height']}")
        editor.terminate()
        expect(editor.bounds() == given, f"run {run + 1}: started with {given}, SIGTERM stored {editor.bounds()}")


def window_test(editor, qtest):
    """Runs the Qt Test of the main window (WaylandWindowTest) as a client of this compositor."""
    expect(qtest, "window_test needs --qtest")
    env = editor.compositor.env()
    env.update(wayland_client_env())
    env["HOME"] = str(editor.home)
    result = subprocess.run([str(Path(qtest).resolve())], env=env, cwd=editor.folder, stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=280)
    print(result.stdout)
    expect(result.returncode == 0, f"WaylandWindowTest failed with {result.returncode}")
    expect("SKIP" not in result.stdout, "WaylandWindowTest skipped: it did not run on Wayland")


CASES = {
    "bounds_and_colours": bounds_and_colours,
    "window_test": window_test,
}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--editor", required=True)
    parser.add_argument("--browser", required=True)
    parser.add_argument("--keep", help="folder for the last screenshot and the logs when the case fails",
                        default=os.getcwd())
    parser.add_argument("--qtest", help="the WaylandWindowTest executable, for window_test")
    parser.add_argument("case", choices=sorted(CASES))
    args = parser.parse_args()

    with tempfile.TemporaryDirectory(prefix=f"larkspire-wayland-{args.case}-") as name:
        folder = Path(name)
        try:
            with Compositor(folder) as compositor:
                editor = Editor(compositor, folder, args.editor, args.browser)
                try:
                    if args.case == "window_test":
                        window_test(editor, args.qtest)
                    else:
                        CASES[args.case](editor)
                except Failure as failure:
                    keep = Path(args.keep) / f"wayland_{args.case}-failure"
                    shutil.rmtree(keep, ignore_errors=True)
                    keep.mkdir(parents=True)
                    editor.stop()
                    for kept in [*folder.glob("*.log"), *folder.glob("*.png"), editor.settings_path]:
                        if kept.exists():
                            shutil.copy2(kept, keep)
                    print(f"FAIL {args.case}: {failure}\n(screenshot and logs in {keep})", file=sys.stderr)
                    return 1
                finally:
                    editor.stop()
        except Skip as skip:
            print(f"SKIP {args.case}: {skip}", file=sys.stderr)
            return SKIPPED
    print(f"PASS {args.case}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
