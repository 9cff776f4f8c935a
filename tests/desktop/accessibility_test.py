#!/usr/bin/env python3
"""What a screen reader and a dense screen get from the editor, on a real X server.

Each case runs its own Xvfb and openbox (as desktop_test.py does) on a session
bus of its own (the script starts itself again under dbus-run-session), starts
the editor with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 and reads it through
AT-SPI (pyatspi). Screenshots are compared with the extents AT-SPI reports:
a tag's red "^" and the caret must be painted where the editor says they are.
Everything is awaited by polling.

    accessibility_test.py --editor PATH --browser PATH CASE
"""

import os
import shutil
import subprocess
import sys
import time

# pyatspi comes with the system's Python; a Python of another installation
# runs the script again with the system's. Every case runs on a session bus of
# its own, and in a runtime folder of its own, where the accessibility bus
# puts its socket (cases running side by side would share one otherwise).
if os.environ.get("LARKSPIRE_A11Y_BUS") != str(os.getpid()):
    import tempfile
    try:
        import pyatspi  # noqa: F401
        python = sys.executable
    except ImportError:
        python = "/usr/bin/python3"
    if not shutil.which("dbus-run-session"):
        sys.exit("dbus-run-session is missing (scripts/setup.sh installs dbus)")
    with tempfile.TemporaryDirectory(prefix="larkspire-a11y-runtime-") as runtime:
        sys.exit(subprocess.call(["dbus-run-session", "--", "sh", "-c", 'LARKSPIRE_A11Y_BUS=$$ exec "$0" "$@"',
                                  python, *sys.argv], env={**os.environ, "XDG_RUNTIME_DIR": runtime}))

from pathlib import Path  # noqa: E402

import pyatspi  # noqa: E402
from gi.repository import GLib  # noqa: E402

sys.path.insert(0, str(Path(__file__).resolve().parent))
from desktop_test import STEP_TIMEOUT, WINDOW_TIMEOUT, Failure, expect, run_cases, wait_for, write_page  # noqa: E402
from screendump import Screenshot  # noqa: E402

BOUNDS = "[Position]\nLeft=10\nTop=10\nWidth=535\nHeight=368\n[Settings]\nBrowser=0\n"


def is_red(rgb):
    r, g, b = rgb
    return r > 160 and g < 110 and b < 110


def is_dark(rgb):
    return max(rgb) < 90


# AT-SPI

def pump():
    """Handles the AT-SPI events that have arrived: they keep pyatspi's copies
    of the tree (the applications on the bus, names, states) up to date."""
    while GLib.MainContext.default().iteration(False):
        pass


def children(accessible):
    try:
        return [accessible.getChildAtIndex(i) for i in range(accessible.childCount)]
    except Exception:
        return []


def find(accessible, test, depth=0):
    """The first accessible below `accessible` (itself included) that passes `test`."""
    if accessible is None or depth > 40:
        return None
    try:
        if test(accessible):
            return accessible
    except Exception:
        pass
    for child in children(accessible):
        found = find(child, test, depth + 1)
        if found is not None:
            return found
    return None


def application(editor):
    """The editor's application on the AT-SPI bus, once it has registered."""
    seen = []

    def registered():
        editor.check_running()
        pump()
        desktop = pyatspi.Registry.getDesktop(0)
        # The list of applications is read afresh from the registry each time.
        desktop.clear_cache()
        seen.clear()
        for app in desktop:
            try:
                seen.append((app.name, app.get_process_id()))
                if app.get_process_id() == editor.process.pid:
                    return app
            except Exception:
                continue
        return None
    try:
        return wait_for("the editor to register with AT-SPI", registered, WINDOW_TIMEOUT, 0.1)
    except Failure as failure:
        raise Failure(f"{failure}; the editor is process {editor.process.pid}, on the bus: {seen}")


def text_area(app):
    """The page editor: the multi-line editable text of the main window."""
    def editor_area():
        return find(app, lambda a: a.getRole() == pyatspi.ROLE_TEXT
                    and a.getState().contains(pyatspi.STATE_MULTI_LINE))
    return wait_for("the page editor in the AT-SPI tree", editor_area, STEP_TIMEOUT, 0.1)


def focused_name(app, dialog):
    """The name of the control that has the focus in the dialog titled `dialog`."""
    pump()
    window = find(app, lambda a: a.getRole() == pyatspi.ROLE_DIALOG and a.name == dialog)
    control = window and find(window, lambda a: a is not window and a.getState().contains(pyatspi.STATE_FOCUSED))
    return control.name if control else None


def scale_of(editor, app):
    """Device pixels to each pixel AT-SPI reports: the window's width on the X
    screen over its width on the bus (Qt reports the window's own pixels)."""
    frame = wait_for("the main window on the bus", lambda: find(app, lambda a: a.getRole() == pyatspi.ROLE_FRAME))
    reported = frame.queryComponent().getExtents(pyatspi.DESKTOP_COORDS).width
    shown = editor.desktop.run("xdotool", "getwindowgeometry", "--shell", editor.main_window())
    width = int(dict(line.split("=", 1) for line in shown.splitlines())["WIDTH"])
    return round(width / reported * 2) / 2


def check_painted_where_reported(editor, text, offset, scale, what):
    """The red "^" at `offset` lies in its reported box, and the caret, put before it,
    stands at the box's left edge; both in a screenshot of the screen."""
    x, y, width, height = text.getCharacterExtents(offset, pyatspi.DESKTOP_COORDS)
    expect(width > 0 and height > 0, f"{what}: AT-SPI gives the character no extents: {(x, y, width, height)}")
    left, top = round(x * scale), round(y * scale)
    right, bottom = round((x + width) * scale), round((y + height) * scale)
    shot_path = editor.folder / "screen.xwd"

    def caret_shown():
        # The caret blinks: screenshots are taken until one catches it.
        editor.desktop.screenshot(shot_path)
        shot = Screenshot(shot_path)
        rows = range(top, bottom)
        for x in range(left - 2, left + 2):
            if sum(is_dark(shot.rgb(x, y)) for y in rows) >= 0.8 * len(rows):
                return shot, x
        return None

    shot, caret_x = wait_for(f"{what}: the caret drawn at the reported left edge x={left} "
                             f"(rows {top}-{bottom})", caret_shown)
    reds = [x for y in range(top, bottom) for x in range(left - (right - left), right + (right - left))
            if is_red(shot.rgb(x, y))]
    expect(reds, f"{what}: no red pixels in or beside the reported box x {left}-{right}, y {top}-{bottom}")
    expect(left - 1 <= min(reds) and max(reds) <= right,
           f"{what}: the red caret glyph spans x {min(reds)}-{max(reds)}, "
           f"the editor reports x {left}-{right} (device pixels)")
    print(f"{what}: reported box x {left}-{right} y {top}-{bottom}, red x {min(reds)}-{max(reds)}, "
          f"caret at x {caret_x} (device pixels, scale {scale})")


def numbered_page(editor, count):
    lines = [f"line {i} text ^br^ more" for i in range(1, count + 1)]
    write_page(editor.folder / "page.lrk", "\n".join(lines))
    return lines


def start(editor):
    os.environ["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
    editor.write_settings(BOUNDS)
    editor.start(str(editor.folder / "page.lrk"))
    editor.wait_active()
    app = application(editor)
    return app, text_area(app).queryText()


def move_caret_to(editor, text, line, column):
    """Puts the caret at `line` (from 1), `column` with real keys."""
    editor.desktop.key("ctrl+Home")
    for _ in range(line - 1):
        editor.desktop.key("Down")
    editor.desktop.key(*["Right"] * column)
    page = text.getText(0, -1)
    offset = sum(len(row) + 1 for row in page.split("\n")[:line - 1]) + column
    wait_for(f"the caret at offset {offset}", lambda: text.caretOffset == offset)
    return offset


class Events:
    """AT-SPI events of the given types, as they arrive."""

    def __init__(self, *types):
        self.seen = []
        self.types = types
        pyatspi.Registry.registerEventListener(self.arrived, *types)

    def arrived(self, event):
        try:
            self.seen.append((event.type, event.source.getRole(), event.source.name,
                              event.source.getState().contains(pyatspi.STATE_MULTI_LINE), event.detail1,
                              event.any_data))
        except Exception:
            pass

    def wait(self, what, test):
        def arrived():
            pump()
            return any(test(*event) for event in self.seen)
        try:
            wait_for(what, arrived)
        except Failure as failure:
            raise Failure(f"{failure}; events seen: {self.seen[-10:]}")


# The cases.

def dense_screen_lines_up(editor):
    """At scale factors 2 and 1.5, set for the whole program or for the screen, a tag's red "^" on
    line 5 and the caret before it are painted at the device pixels of the extents the editor reports."""
    lines = numbered_page(editor, 40)
    for variable, factor in [("QT_SCALE_FACTOR", 2), ("QT_SCREEN_SCALE_FACTORS", 2), ("QT_SCALE_FACTOR", 1.5)]:
        for name in ("QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS"):
            os.environ.pop(name, None)
        os.environ[variable] = str(factor)
        app, text = start(editor)
        what = f"line 5 at {variable}={factor}"
        scale = scale_of(editor, app)
        expect(scale == factor, f"{what}: the window is {scale} device pixels to the pixel")
        offset = move_caret_to(editor, text, 5, lines[4].index("^"))
        check_painted_where_reported(editor, text, offset, scale, what)
        editor.close_with_alt_f4()


def screen_reader_view(editor):
    """A screen reader finds the editor's text, caret and character boxes where they are painted at
    any scroll, the caret panels with their numbers, and each dialog field named by its label."""
    lines = numbered_page(editor, 60)
    app, text = start(editor)
    page = "\n".join(lines)
    area = text_area(app)
    expect(area.getRole() == pyatspi.ROLE_TEXT, f"the editor's role is {area.getRoleName()}")
    expect(area.getState().contains(pyatspi.STATE_EDITABLE), "the editor is not editable on the bus")
    expect(text.characterCount == len(page) and text.getText(0, -1) == page,
           f"the editor's text on the bus is not the page: {text.getText(0, 80)!r}...")

    # Line 5 at the top, then line 50 after the view has scrolled down to it.
    scale = scale_of(editor, app)
    offset = move_caret_to(editor, text, 5, lines[4].index("^"))
    check_painted_where_reported(editor, text, offset, scale, "line 5")
    offset = move_caret_to(editor, text, 50, lines[49].index("^"))
    check_painted_where_reported(editor, text, offset, scale, "line 50, scrolled")

    # The caret panels: named, their numbers in the description.
    line_panel = wait_for("the line panel", lambda: find(app, lambda a: a.name == "Строка"))
    column_panel = wait_for("the column panel", lambda: find(app, lambda a: a.name == "Столбец"))
    wait_for("the line panel to say 50", lambda: line_panel.description == "50")
    expect(column_panel.description == str(lines[49].index("^")),
           f"the column panel says {column_panel.description!r}")
    # Moves of the caret and typed text are announced from the editor, the
    # caret's line from its panel.
    events = Events("object:text-caret-moved", "object:text-changed:insert",
                    "object:property-change:accessible-description")
    editor.desktop.key("Up")
    wait_for("the line panel to say 49 after Up", lambda: line_panel.description == "49")
    up = offset - len(lines[48]) - 1
    events.wait(f"the editor to announce the caret at {up}",
                lambda kind, role, name, multi_line, detail, data:
                kind == "object:text-caret-moved" and multi_line and detail == up)
    events.wait("the line panel to announce 49",
                lambda kind, role, name, multi_line, detail, data:
                kind.startswith("object:property-change:accessible-description") and name == "Строка")
    editor.desktop.type("x")
    events.wait(f"the editor to announce an x typed at {up}",
                lambda kind, role, name, multi_line, detail, data:
                kind.startswith("object:text-changed:insert") and multi_line and detail == up and data == "x")
    page = page[:up] + "x" + page[up:]
    expect(text.getText(0, -1) == page, "the text on the bus is not the page after typing")

    # The link dialog from its shortcut, field by field with Tab.
    editor.desktop.key("ctrl+l")
    editor.wait_dialog("the link dialog")
    seen = []
    for expected in ["Текст ссылки:", "Адрес:", "URL", "OK", "Отмена", "Текст ссылки:"]:
        wait_for(f"the focus on {expected!r} in the link dialog (after {seen})",
                 lambda: focused_name(app, "Ссылка") == expected)
        seen.append(expected)
        editor.desktop.key("Tab")
    # Back round on "Адрес:"; Shift+Tab twice and Space: Отмена, from the keyboard alone.
    editor.desktop.key("shift+Tab", "shift+Tab")
    wait_for("the focus on Отмена", lambda: focused_name(app, "Ссылка") == "Отмена")
    editor.desktop.key("space")
    editor.wait_active("the main window after Отмена")
    expect(text.getText(0, -1) == page, "Отмена changed the page")
    editor.close_with_alt_f4()


def one_frame_with_the_browser(editor):
    """With the browser pane and its web view made, the program is one frame on the bus, the main
    window: no frame for a window that only draws off the screen. The hidden keyword sheet is not on
    the bus, and the two items whose keys Qt would name otherwise are named by their captions."""
    os.environ["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
    editor.write_settings(BOUNDS.replace("Browser=0", "Browser=1"))
    write_page(editor.folder / "page.lrk", "text")
    editor.start(str(editor.folder / "page.lrk"))
    editor.wait_active()
    app = application(editor)
    # The web view is made with the pane, whose address box then appears.
    wait_for("the browser's address box on the bus",
             lambda: pump() or find(app, lambda a: a.getRole() == pyatspi.ROLE_COMBO_BOX), WINDOW_TIMEOUT, 0.2)
    pump()
    frames = [(child.getRoleName(), child.name) for child in children(app)]
    expect(frames == [("frame", editor.title())], f"the program's windows on the bus: {frames}")
    expect(find(app, lambda a: a.name == "Синтаксис") is None, "the hidden keyword sheet is on the bus")
    for caption in ("Обрыв строки", "Шрифт..."):
        expect(find(app, lambda a: a.getRole() == pyatspi.ROLE_MENU_ITEM and a.name == caption) is not None,
               f"no menu item named {caption!r}")
    editor.close_with_alt_f4()


def range_extents_stay_on_screen(editor):
    """The box of a range of the editor's text is cut to the text and to the rows on screen: the
    whole of a long page, a range from INT_MIN to INT_MAX and ranges past either end come back at
    once, as the box of what of them is in view; a reversed range has no box."""
    # Some 3 MB: 120 000 lines.
    numbered_page(editor, 120000)
    app, text = start(editor)
    count = text.characterCount
    expect(count > 3_000_000, f"the page on the bus has {count} characters")
    coords = pyatspi.DESKTOP_COORDS

    def box(start, end):
        began = time.monotonic()
        x, y, width, height = text.getRangeExtents(start, end, coords)
        took = time.monotonic() - began
        expect(took < 2, f"the box of {start}..{end} took {took:.1f} s")
        return x, y, width, height

    # Line 1 stands at the top: its first character and its break bound it.
    x, y, _, _ = text.getCharacterExtents(0, coords)
    line_end = text.getText(0, 100).index("\n")
    right = sum(text.getCharacterExtents(line_end, coords)[0:3:2])
    expect(box(-5, line_end) == box(0, line_end), "a start before the text is not the text's start")
    first_x, first_y, first_width, _ = box(0, line_end)
    expect((first_x, first_y, first_x + first_width) == (x, y, right),
           f"line 1's box is {box(0, line_end)}, its characters run from ({x}, {y}) to x {right}")
    whole = box(-2**31, 2**31 - 1)
    expect(whole == box(0, -1) == box(0, count), f"the whole text's box {whole} differs with the range's ends")
    area = text_area(app).queryComponent().getExtents(coords)
    expect(whole[1] == y and whole[1] + whole[3] <= area.y + area.height and whole[3] > area.height // 2,
           f"the whole text's box {whole} is not the rows in view of the editor at {area}")
    expect(box(count + 10, 2**31 - 1)[2:] == (0, 0), "a range past the end has a box")
    expect(box(100, 50)[2:] == (0, 0), "a reversed range has a box")
    editor.close_with_alt_f4()


CASES = {
    "dense_screen_lines_up": dense_screen_lines_up,
    "range_extents_stay_on_screen": range_extents_stay_on_screen,
    "screen_reader_view": screen_reader_view,
    "one_frame_with_the_browser": one_frame_with_the_browser,
}


if __name__ == "__main__":
    sys.exit(run_cases(CASES, __doc__))
