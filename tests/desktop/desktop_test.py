#!/usr/bin/env python3
"""End-to-end tests of the editor on a real X server with a window manager.

Each case starts its own Xvfb (on a free display number) and openbox, runs a
copy of the editor from a temporary folder, and drives it with real X key and
mouse events through xdotool. Everything is awaited by polling
a condition (a window, its title, the focus, a file's contents) until a
deadline; nothing relies on a fixed pause.

    desktop_test.py --editor PATH --browser PATH CASE
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

TITLE = "Larkspire Page Editor"
DEFAULT_BOUNDS = {"Left": 371, "Top": 328, "Width": 535, "Height": 368}

# Generous: the editor starts a web engine, and CTest runs other tests beside us.
WINDOW_TIMEOUT = 60
STEP_TIMEOUT = 20
# How long a closed editor may take to exit before Alt+F4 is taken as lost.
CLOSE_TIMEOUT = 8


class Failure(Exception):
    pass


def wait_for(what, condition, timeout=STEP_TIMEOUT, interval=0.05):
    """Polls `condition` until it returns something true; fails after `timeout` seconds."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure(f"timed out after {timeout} s waiting for {what}")
        time.sleep(interval)


class Desktop:
    """An Xvfb server with openbox on it."""

    def __init__(self, folder):
        self.folder = folder
        self.processes = []
        self.display = None

    def __enter__(self):
        try:
            self.start()
        except BaseException:
            self.__exit__()
            raise
        return self

    def start(self):
        # Display numbers well above those that other servers pick for
        # themselves (Xvfb's -displayfd starts at 0 and takes no lock, so two
        # of those starting together can share a number); spread by process
        # id so that tests starting together try different ones first.
        first = os.getpid() % 500
        for offset in range(100):
            number = 400 + (first + offset) % 500
            if Path(f"/tmp/.X{number}-lock").exists() or Path(f"/tmp/.X11-unix/X{number}").exists():
                continue
            if self.start_x_server(number):
                break
        else:
            raise Failure("found no free display number for Xvfb")

        # Now and then openbox exits at once with status 1 and no message
        # when several start together; it is started again then.
        for _ in range(3):
            openbox = subprocess.Popen(["openbox", "--sm-disable"], env=self.env(),
                                       stdout=subprocess.DEVNULL, stderr=open(self.folder / "openbox.log", "ab"))
            self.processes.append(openbox)
            wait_for("openbox to manage the screen", lambda: openbox.poll() is not None
                     or "window id" in self.run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK"))
            if openbox.poll() is None:
                return
            print(f"note: openbox exited with {openbox.returncode} on start; starting it again", file=sys.stderr)
        raise Failure(f"openbox did not start: {(self.folder / 'openbox.log').read_text(errors='replace')}")

    def start_x_server(self, number):
        """Starts Xvfb on display `number`; False when another server has it."""
        xvfb = subprocess.Popen(
            ["Xvfb", f":{number}", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"],
            stdout=subprocess.DEVNULL, stderr=open(self.folder / "xvfb.log", "ab"))
        self.display = f":{number}"
        lock = Path(f"/tmp/.X{number}-lock")

        def state():
            # Xvfb exits when the display's lock file is another server's.
            if xvfb.poll() is not None:
                return "taken"
            try:
                if int(lock.read_text().strip()) != xvfb.pid:
                    return None
            except (OSError, ValueError):
                return None
            answers = subprocess.run(["xprop", "-root", "-len", "0", "WM_NAME"], env=self.env(),
                                     capture_output=True, timeout=STEP_TIMEOUT).returncode == 0
            return "ours" if answers else None

        if wait_for(f"Xvfb to start on {self.display}", state) == "ours":
            self.processes.append(xvfb)
            return True
        return False

    def __exit__(self, *exc):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()

    def env(self):
        env = {k: v for k, v in os.environ.items() if k not in ("WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        env["DISPLAY"] = self.display
        return env

    def run(self, *command):
        """The command's output, or "" when it fails (xdotool fails when a search finds nothing)."""
        result = subprocess.run(command, env=self.env(), capture_output=True, text=True, timeout=STEP_TIMEOUT)
        return result.stdout.strip() if result.returncode == 0 else ""

    def xdotool(self, *args):
        result = subprocess.run(["xdotool", *args], env=self.env(), capture_output=True, text=True,
                                timeout=STEP_TIMEOUT)
        if result.returncode != 0:
            raise Failure(f"xdotool {' '.join(args)} failed: {result.stderr.strip()}")

    def key(self, *keys):
        # Real key events (XTEST) to whatever window has the focus.
        self.xdotool("key", "--clearmodifiers", *keys)

    def type(self, text):
        self.xdotool("type", "--delay", "30", text)

    def active_window(self):
        wid = self.run("xdotool", "getactivewindow")
        return (wid, self.run("xdotool", "getwindowname", wid)) if wid else ("", "")

    def screenshot(self, path):
        self.run("xwd", "-root", "-silent", "-out", str(path))


class Editor:
    """A copy of the editor in its own folder, where it keeps Settings.ini."""

    def __init__(self, desktop, folder, editor, browser):
        self.desktop = desktop
        self.folder = folder
        self.program = folder / "app" / Path(editor).name
        self.program.parent.mkdir()
        shutil.copy2(editor, self.program)
        # The browser library goes along, as it sits beside the editor in
        # the build.
        for library in Path(browser).parent.glob("liblarkspire-*.so"):
            shutil.copy2(library, self.program.parent / library.name)
        self.settings_path = self.program.parent / "Settings.ini"
        self.home = folder / "home"
        self.home.mkdir()
        self.runtime = folder / "runtime"
        self.runtime.mkdir(mode=0o700)
        self.process = None
        self.log = None
        self.runs = 0

    def start(self, *arguments):
        env = self.desktop.env()
        # The web engine refuses to run as root with its sandbox on.
        env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"
        env["QT_QPA_PLATFORM"] = "xcb"
        env["HOME"] = str(self.home)
        env["XDG_RUNTIME_DIR"] = str(self.runtime)
        for name in ("XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"):
            env.pop(name, None)
        self.runs += 1
        self.log = self.folder / f"editor-{self.runs}.log"
        self.process = subprocess.Popen([str(self.program), *arguments], cwd=self.folder, env=env,
                                        stdin=subprocess.DEVNULL, stdout=open(self.log, "wb"),
                                        stderr=subprocess.STDOUT)
        wait_for("the main window to be mapped", self.main_window, WINDOW_TIMEOUT)

    def check_running(self):
        if self.process.poll() is not None:
            raise Failure(f"the editor exited with {self.process.returncode}:\n{self.log.read_text(errors='replace')}")

    def main_windows(self):
        """The mapped top-level windows that carry the main window's title.

        Looked up each time rather than kept: the toolkit replaces a window's
        native window when the window takes a surface of another kind."""
        self.check_running()
        return self.desktop.run("xdotool", "search", "--onlyvisible", "--pid", str(self.process.pid),
                                "--name", f" - {TITLE}$").split()

    def main_window(self):
        windows = self.main_windows()
        active = self.desktop.active_window()[0]
        return active if active in windows else (windows[-1] if windows else None)

    def title(self):
        window = self.main_window()
        return self.desktop.run("xdotool", "getwindowname", window) if window else ""

    def wait_active(self, what="the main window to have the focus", timeout=STEP_TIMEOUT):
        wait_for(what, lambda: self.desktop.active_window()[0] in self.main_windows(), timeout)

    def wait_dialog(self, what, timeout=STEP_TIMEOUT):
        """Waits for a dialog of ours to take the focus; returns its title."""
        def dialog():
            self.check_running()
            wid, name = self.desktop.active_window()
            if wid and self.desktop.run("xdotool", "getwindowpid", wid) == str(self.process.pid) and \
                    "_NET_WM_WINDOW_TYPE_DIALOG" in self.desktop.run("xprop", "-id", wid, "_NET_WM_WINDOW_TYPE"):
                return name
            return None
        return wait_for(what, dialog, timeout)

    def close_with_alt_f4(self):
        for attempt in range(2):
            self.wait_active("the main window to have the focus before Alt+F4")
            self.desktop.key("alt+F4")
            try:
                code = self.process.wait(CLOSE_TIMEOUT if attempt == 0 else STEP_TIMEOUT)
            except subprocess.TimeoutExpired:
                # A key pressed just as the program replaces its native window
                # is lost; early_typing_arrives is the case about that, so the
                # other cases press again rather than fail for it.
                print("note: the editor did not close on Alt+F4; pressing it again", file=sys.stderr)
                continue
            if code != 0:
                raise Failure(f"the editor exited with {code}:\n{self.log.read_text(errors='replace')}")
            return
        raise Failure("the editor did not exit after Alt+F4 twice")

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.kill()
            self.process.wait()

    def settings(self):
        """Settings.ini as {section: {key: value}}; the file is Windows-1251."""
        sections, section = {}, None
        for line in self.settings_path.read_bytes().decode("cp1251").splitlines():
            line = line.strip()
            if line.startswith("[") and line.endswith("]"):
                section = sections.setdefault(line[1:-1], {})
            elif "=" in line and section is not None:
                key, value = line.split("=", 1)
                section[key] = value
        return sections

    def bounds(self):
        position = self.settings().get("Position", {})
        return {key: int(position[key]) if key in position else None for key in DEFAULT_BOUNDS}

    def write_settings(self, text):
        self.settings_path.write_bytes(text.encode("cp1251"))


def expect(condition, message):
    if not condition:
        raise Failure(message)


def write_page(path, text):
    path.write_bytes(text.replace("\n", "\r\n").encode("cp1251"))


def read_page(path):
    return path.read_bytes().decode("cp1251").replace("\r\n", "\n") if path.exists() else None


# The cases.

def bounds_survive_restarts(editor):
    """Started and closed with Alt+F4 without touching the window, the stored bounds never move."""
    seen = []
    for _ in range(4):
        editor.start()
        editor.close_with_alt_f4()
        seen.append(editor.bounds())
    expect(all(b == DEFAULT_BOUNDS for b in seen),
           f"stored bounds after a first start and three restarts: {seen}; expected {DEFAULT_BOUNDS} each time")

    given = {"Left": 120, "Top": 90, "Width": 700, "Height": 500}
    editor.write_settings("[Position]\n" + "".join(f"{k}={v}\n" for k, v in given.items()))
    editor.start()
    editor.close_with_alt_f4()
    expect(editor.bounds() == given, f"started with {given}, stored {editor.bounds()}")


def bounds_from_a_larger_screen_are_placed_on_it(editor):
    """At QT_SCALE_FACTOR=2 the 1280 × 1024 screen is 640 × 512 pixels: bounds stored at scale 1 that
    leave the title bar off it place the whole window on the screen, and those bounds are stored."""
    given = {"Left": 371, "Top": 328, "Width": 825, "Height": 542}
    editor.write_settings("[Position]\n" + "".join(f"{k}={v}\n" for k, v in given.items())
                          + "[Settings]\nBrowser=0\n")
    os.environ["QT_SCALE_FACTOR"] = "2"
    try:
        editor.start()
    finally:
        del os.environ["QT_SCALE_FACTOR"]
    width, height = (int(n) for n in editor.desktop.run("xdotool", "getdisplaygeometry").split())

    def on_screen():
        (x, y, w, h), (left, right, top, bottom) = client_geometry(editor)
        return x - left >= 0 and y - top >= 0 and x + w + right <= width and y + h + bottom <= height
    try:
        wait_for("the framed window to lie on the screen", on_screen)
    except Failure as failure:
        raise Failure(f"{failure}: the window is {client_geometry(editor)} on a {width} × {height} screen")
    editor.close_with_alt_f4()
    stored = editor.bounds()
    expect(stored["Left"] >= 0 and stored["Top"] >= 0 and stored["Left"] + stored["Width"] <= width // 2
           and stored["Top"] + stored["Height"] <= height // 2,
           f"started with {given} at scale 2, stored {stored}, which is not on the {width // 2} × {height // 2} screen")


def open_by_typed_path(editor):
    """A path typed into the Open dialog opens the page, and the keys after it reach the editor."""
    page = editor.folder / "page.lrk"
    write_page(page, "first line\nsecond line")
    editor.start()
    editor.wait_active()
    editor.desktop.key("ctrl+o")
    editor.wait_dialog("the Open dialog")
    editor.desktop.type(str(page))
    editor.desktop.key("Return")
    wait_for("the page's name in the window title", lambda: editor.title() == f"page.lrk - {TITLE}")
    editor.wait_active("the main window to have the focus after the Open dialog")
    editor.desktop.key("ctrl+End")
    editor.desktop.type("xyz")
    editor.desktop.key("ctrl+s")
    try:
        wait_for("the saved page to end with the typed text",
                 lambda: (read_page(page) or "").endswith("xyz"), STEP_TIMEOUT)
    except Failure as failure:
        raise Failure(f"{failure}; the page holds {read_page(page)!r}")
    editor.close_with_alt_f4()
    expect(read_page(page) == "first line\nsecond linexyz", f"the page holds {read_page(page)!r}")


def keys_right_after_open_enter_arrive(editor):
    """Keys typed a few milliseconds after Enter in the Open dialog land in the page opened.

    The path is typed into the dialog (its completion pop-up opens), then Enter and three keys go
    out in one burst, 10 ms apart, several times over; every key must be in the page saved. (Keys
    closer than that to Enter may fall into the moment when the X server has taken the focus from
    the closed dialog and the window manager has not yet given it to the main window.)"""
    editor.write_settings("[Settings]\nBrowser=0\n")
    editor.start()
    trials = 6
    lost = []
    for trial in range(trials):
        page = editor.folder / f"page{trial}.lrk"
        write_page(page, "page")
        editor.wait_active()
        editor.desktop.key("ctrl+o")
        editor.wait_dialog("the Open dialog")
        editor.desktop.type(str(page))
        editor.desktop.xdotool("key", "--delay", "10", "Return", "a", "b", "c")
        wait_for("the page's name in the window title", lambda: editor.title() == f"{page.name} - {TITLE}")
        editor.wait_active("the main window to have the focus after the Open dialog")
        # A last key after everything has settled, to know when the save is done.
        editor.desktop.key("ctrl+End")
        editor.desktop.type("Z")
        editor.desktop.key("ctrl+s")
        wait_for("the page to be saved", lambda: (read_page(page) or "").endswith("Z"))
        if read_page(page) != "abcpageZ":
            lost.append(read_page(page))
    editor.close_with_alt_f4()
    expect(not lost, f"{len(lost)} of {trials} trials lost keys typed right after Enter; the pages held {lost}, "
                     "expected 'abcpageZ'")


def font_dialog_ok_keeps_the_font(editor):
    """OK in the font dialog without a change keeps the stored font."""
    editor.start()
    editor.close_with_alt_f4()
    before = editor.settings().get("Settings", {})
    expect(before.get("Font") == "Lucida Console", f"a first run stored Font={before.get('Font')!r}")

    editor.start()
    editor.wait_active()
    open_menu_item(editor, menu_index=3, item_index=0)
    name = editor.wait_dialog("the font dialog")
    expect("font" in name.lower() or "шрифт" in name.lower(), f"the menu item opened {name!r}, not the font dialog")
    editor.desktop.key("Return")
    editor.wait_active(f"the main window to have the focus after OK in {name!r}")
    editor.close_with_alt_f4()
    after = editor.settings().get("Settings", {})
    expect((after.get("Font"), after.get("Size")) == (before.get("Font"), before.get("Size")),
           f"Font/Size before the dialog: {before.get('Font')!r}/{before.get('Size')!r}, "
           f"after OK: {after.get('Font')!r}/{after.get('Size')!r}")


def open_menu_item(editor, menu_index, item_index):
    """Chooses the item at `item_index` (0 is the first) of the menu bar's menu at `menu_index` (1 or more).

    A click on the first title opens its menu; Right then moves along the bar, opening each
    next menu with its first item active, and Down moves down the menu. None of it depends
    on where the titles fall with the fonts at hand."""
    assert menu_index >= 1
    editor.desktop.xdotool("mousemove", "--window", editor.main_window(), "12", "8", "click", "1")
    wait_for("the first menu to open", lambda: menu_popup(editor))
    for _ in range(menu_index):
        editor.desktop.key("Right")
    for _ in range(item_index):
        editor.desktop.key("Down")
    editor.desktop.key("Return")


def menu_popup(editor):
    """A mapped pop-up window (a menu) of the editor, or None."""
    for wid in editor.desktop.run("xdotool", "search", "--onlyvisible", "--pid", str(editor.process.pid)).split():
        if "_NET_WM_WINDOW_TYPE_POPUP_MENU" in editor.desktop.run(
                "xprop", "-id", wid, "_NET_WM_WINDOW_TYPE"):
            return wid
    return None


def early_typing_arrives(editor):
    """Keys typed as soon as the window is up, while the browser loads, all reach the editor."""
    text = "abcdefghijklmnopqrstuvwxyz0123456789wxyz"
    assert len(text) == 40
    editor.start()
    editor.wait_active()
    editor.desktop.type(text)
    editor.desktop.key("ctrl+s")
    editor.wait_dialog("the Save As dialog")
    target = editor.folder / "typed.lrk"
    editor.desktop.type(str(target))
    editor.desktop.key("Return")
    wait_for("the typed page to be saved", lambda: target.exists() and editor.title() == f"typed.lrk - {TITLE}")
    editor.close_with_alt_f4()
    expect(read_page(target) == text, f"typed {text!r}, the saved page holds {read_page(target)!r}")


def save_shown_page(editor, target):
    """Saves the page now in the editor to `target` with Ctrl+S and Save As; returns its text."""
    editor.wait_active()
    editor.desktop.key("ctrl+s")
    editor.wait_dialog("the Save As dialog")
    editor.desktop.type(str(target))
    editor.desktop.key("Return")
    wait_for("the page to be saved", lambda: target.exists() and editor.title() == f"{target.name} - {TITLE}")
    return read_page(target)


def killed_text_comes_back(editor):
    """Killed with SIGKILL while or after typing, the editor brings the typed text back at the next start.

    Seeded (LARKSPIRE_KILL_SEED, LARKSPIRE_KILL_TRIALS for a longer run). A kill after the keys are
    handled must give back exactly the text typed; a kill while keys are still arriving gives back
    the text up to some key and nothing else."""
    import random
    seed = int(os.environ.get("LARKSPIRE_KILL_SEED", "1216"))
    trials = int(os.environ.get("LARKSPIRE_KILL_TRIALS", "4"))
    rng = random.Random(seed)
    pieces = ["page ", "^br^", "^url^", "text ", "^u:login^", "Return", "42 ", "^jpg12^title^"]
    for trial in range(trials):
        editor.write_settings("[Settings]\nBrowser=0\n")
        named = trial % 2 == 1
        settled = trial % 4 < 2
        page = editor.folder / f"page{trial}.lrk"
        before = "first line\n" if named else ""
        if named:
            write_page(page, before)
        editor.start(*([str(page)] if named else []))
        editor.wait_active()
        if named:
            editor.desktop.key("ctrl+End")
        words = [rng.choice(pieces) for _ in range(rng.randint(3, 8))]
        typed = "".join("\n" if w == "Return" else w for w in words)
        typing = subprocess.Popen(
            ["sh", "-c", " && ".join("xdotool key --clearmodifiers Return" if w == "Return"
                                     else f"xdotool type --delay 15 '{w}'" for w in words)],
            env=editor.desktop.env())
        if settled:
            typing.wait()
            # The keys are handled within a moment; the kill comes after.
            time.sleep(1.0)
        else:
            time.sleep(rng.uniform(0.05, 0.6))
        editor.process.kill()
        editor.process.wait()
        typing.kill()
        typing.wait()

        editor.start()
        name = page.name if named else "Без имени.lrk"
        title = editor.title()
        if named and not settled and title == f"Без имени.lrk - {TITLE}":
            # Killed before any key was handled: nothing was unsaved.
            expect(read_page(page) == before, f"trial {trial}: the page changed to {read_page(page)!r}")
            editor.close_with_alt_f4()
            continue
        expect(title == f"{name} - {TITLE}", f"trial {trial}: after the kill the title is {title!r}")
        if named:
            editor.wait_active()
            editor.desktop.key("ctrl+s")
            if typed and settled:
                wait_for("the named page to be saved", lambda: read_page(page) != before)
            else:
                time.sleep(1.0)
            back = read_page(page)
        else:
            back = save_shown_page(editor, editor.folder / f"back{trial}.lrk")
        if settled:
            expect(back == before + typed, f"trial {trial}: typed {typed!r} after {before!r}, back came {back!r}")
        else:
            expect(back.startswith(before) and typed.startswith(back[len(before):]),
                   f"trial {trial}: killed while typing {typed!r} after {before!r}, back came {back!r}")
        editor.close_with_alt_f4()
        left = list(editor.program.parent.glob("recovery-*"))
        expect(not left, f"trial {trial}: a clean exit left {left}")
    print(f"{trials} trials with seed {seed}")


def terminated_text_and_settings_stay(editor):
    """SIGTERM (a logout), SIGINT and SIGQUIT (Ctrl+C and Ctrl+\\ in a terminal) write the settings as
    Exit does and keep the text for the next start."""
    import signal
    for run, ending in enumerate((signal.SIGTERM, signal.SIGINT, signal.SIGQUIT)):
        name = ending.name
        given = {"Left": 140 + 10 * run, "Top": 110, "Width": 640, "Height": 480}
        editor.write_settings("[Position]\n" + "".join(f"{k}={v}\n" for k, v in given.items())
                              + "[Settings]\nBrowser=0\n")
        editor.start()
        editor.wait_active()
        typed = f"kept ^br^ text {run}"
        editor.desktop.type(typed)
        time.sleep(1.0)
        editor.process.send_signal(ending)
        code = editor.process.wait(STEP_TIMEOUT)
        expect(code == 0, f"{name} ended the editor with {code}")
        expect(editor.bounds() == given, f"started with {given}, {name} stored {editor.bounds()}")
        expect(list(editor.program.parent.glob("recovery-*.rec")), f"{name} left no recovery record")
        editor.start()
        back = save_shown_page(editor, editor.folder / f"back{run}.lrk")
        expect(back == typed, f"after {name} the text came back as {back!r}")
        editor.close_with_alt_f4()


def shown_main_window(editor):
    """The main window, waited for while the toolkit replaces its native window (it does when
    the browser's surface comes into the window)."""
    return wait_for("the main window on screen", editor.main_window)


def client_geometry(editor):
    """The main window's client area on the root window as (x, y, width, height), and its frame
    extents (left, right, top, bottom) as the window manager gives them."""
    window = shown_main_window(editor)
    info = editor.desktop.run("xwininfo", "-id", window)
    fields = dict(line.strip().split(":", 1) for line in info.splitlines() if ":" in line)
    geometry = tuple(int(fields[name]) for name in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))
    extents = editor.desktop.run("xprop", "-id", window, "_NET_FRAME_EXTENTS").partition("=")[2]
    frame = tuple(int(n) for n in extents.split(",")) if extents.strip() else (0, 0, 0, 0)
    return geometry, frame


def maximised(editor):
    state = editor.desktop.run("xprop", "-id", shown_main_window(editor), "_NET_WM_STATE")
    return "_NET_WM_STATE_MAXIMIZED_VERT" in state and "_NET_WM_STATE_MAXIMIZED_HORZ" in state


def early_size_from_the_window_manager_stays(editor):
    """Maximised or sized by the window manager in the first second on screen, the window stays so.

    The request goes to the window manager as a pager or a tiling manager sends it (the EWMH client
    messages, through wmctrl), at several moments after the window is mapped. Four seconds later the
    window must still be as the window manager made it; at exit a maximised window stores the bounds
    it had before (those it returns to), a sized one the bounds it was given."""
    given = {"Left": 140, "Top": 110, "Width": 640, "Height": 480}
    sized = (200, 150, 500, 400)
    cases = [(action, delay, browser) for action in ("maximise", "size") for delay, browser in
             ((0.0, 1), (0.3, 0), (0.7, 1))]
    failures = []
    for action, delay, browser in cases:
        try:
            one_early_size(editor, given, sized, action, delay, browser)
        except Failure as failure:
            failures.append(str(failure))
            editor.stop()
    expect(not failures, f"{len(failures)} of {len(cases)} trials failed:\n" + "\n".join(failures))


def one_early_size(editor, given, sized, action, delay, browser):
    """One trial of early_size_from_the_window_manager_stays."""
    trial = f"{action} {delay} s after mapping (browser {'on' if browser else 'off'})"
    editor.write_settings("[Position]\n" + "".join(f"{k}={v}\n" for k, v in given.items())
                          + f"[Settings]\nBrowser={browser}\n")
    editor.start()
    window = editor.main_window()
    time.sleep(delay)
    if action == "maximise":
        editor.desktop.run("wmctrl", "-i", "-r", window, "-b", "add,maximized_vert,maximized_horz")
        wait_for(f"{trial}: the window to be maximised", lambda: maximised(editor))
        as_made = client_geometry(editor)

        def still():
            return maximised(editor) and client_geometry(editor) == as_made
    else:
        editor.desktop.run("wmctrl", "-i", "-r", window, "-e", "0," + ",".join(map(str, sized)))
        wait_for(f"{trial}: the window to take the size given",
                 lambda: client_geometry(editor)[0][2:] == sized[2:])
        as_made = client_geometry(editor)

        def still():
            return client_geometry(editor) == as_made
    # The window must hold what the window manager made of it for four seconds, well past
    # the moment the frame is known.
    deadline = time.monotonic() + 4
    while time.monotonic() < deadline:
        if not still():
            raise Failure(f"{trial}: the window was {as_made}, maximised={action == 'maximise'}; "
                          f"now {client_geometry(editor)}, maximised={maximised(editor)}")
        time.sleep(0.05)
    editor.close_with_alt_f4()
    if action == "maximise":
        expected = given
    else:
        (x, y, width, height), (left, right, top, bottom) = as_made
        expected = {"Left": x - left, "Top": y - top, "Width": width + left + right,
                    "Height": height + top + bottom}
    expect(editor.bounds() == expected, f"{trial}: stored {editor.bounds()}, expected {expected}")


CASES = {
    "early_size_from_the_window_manager_stays": early_size_from_the_window_manager_stays,
    "killed_text_comes_back": killed_text_comes_back,
    "terminated_text_and_settings_stay": terminated_text_and_settings_stay,
    "bounds_survive_restarts": bounds_survive_restarts,
    "bounds_from_a_larger_screen_are_placed_on_it": bounds_from_a_larger_screen_are_placed_on_it,
    "open_by_typed_path": open_by_typed_path,
    "keys_right_after_open_enter_arrive": keys_right_after_open_enter_arrive,
    "font_dialog_ok_keeps_the_font": font_dialog_ok_keeps_the_font,
    "early_typing_arrives": early_typing_arrives,
}


def run_cases(cases, description, skip=None):
    """The command line of a desktop test script: runs the case named on it under a desktop of its
    own. A failing case leaves a screenshot, the logs and the settings in --keep. `skip` may name a
    reason the case cannot run here (exit 77, which CTest counts as skipped)."""
    parser = argparse.ArgumentParser(description=description, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--editor", required=True)
    parser.add_argument("--browser", required=True)
    parser.add_argument("--keep", help="folder for a screenshot and the logs when the case fails",
                        default=os.getcwd())
    parser.add_argument("case", choices=sorted(cases))
    args = parser.parse_args()
    reason = skip(args.case) if skip else None
    if reason:
        print(f"SKIP: {reason}", file=sys.stderr)
        return 77

    with tempfile.TemporaryDirectory(prefix=f"larkspire-{args.case}-") as name:
        folder = Path(name)
        try:
            with Desktop(folder) as desktop:
                editor = Editor(desktop, folder, args.editor, args.browser)
                try:
                    cases[args.case](editor)
                except Failure as failure:
                    keep = Path(args.keep) / f"{args.case}-failure"
                    shutil.rmtree(keep, ignore_errors=True)
                    keep.mkdir(parents=True)
                    desktop.screenshot(keep / "screen.xwd")
                    editor.stop()
                    for log in folder.glob("*.log"):
                        shutil.copy2(log, keep)
                    if editor.settings_path.exists():
                        shutil.copy2(editor.settings_path, keep)
                    print(f"FAIL {args.case}: {failure}\n(screenshot and logs in {keep})", file=sys.stderr)
                    return 1
                finally:
                    editor.stop()
        except Failure as failure:
            print(f"FAIL {args.case}: {failure}", file=sys.stderr)
            return 1
    print(f"PASS {args.case}")
    return 0


if __name__ == "__main__":
    sys.exit(run_cases(CASES, __doc__))
