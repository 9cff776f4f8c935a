#!/usr/bin/env python3
"""Writing help seen on a real X server with a window manager: the red wave
under a misspelt word and none under a tag, and the rule where the page ends.

Each case runs its own Xvfb and openbox (desktop_test.py's Desktop and Editor),
drives the editor with real X keys and reads screen dumps. Everything is
awaited by polling.

    writing_help_test.py --editor PATH --browser PATH CASE
"""

import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from desktop_test import STEP_TIMEOUT, expect, run_cases, wait_for, write_page  # noqa: E402
from screendump import Screenshot  # noqa: E402

SETTINGS = "[Position]\nLeft=10\nTop=10\nWidth=700\nHeight=900\n[Settings]\nBrowser=0\nWordWrap=1\n"


def is_red(rgb):
    r, g, b = rgb
    return r > 160 and g < 110 and b < 110


def is_dark(rgb):
    return max(rgb) < 90


def is_rule_grey(rgb):
    return all(abs(c - 150) <= 12 for c in rgb)


def client_area(editor):
    """The main window's client area on the screen: x, y, width, height."""
    values = dict(line.split("=", 1) for line in editor.desktop.run(
        "xdotool", "getwindowgeometry", "--shell", editor.main_window()).splitlines() if "=" in line)
    return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])


def shot(editor):
    path = editor.folder / "screen.xwd"
    editor.desktop.screenshot(path)
    return Screenshot(path)


def red_rows(screen, area):
    """{y: [x, ...]} of the red pixels in the area."""
    x0, y0, width, height = area
    rows = {}
    for y in range(y0, y0 + height):
        xs = [x for x in range(x0, x0 + width) if is_red(screen.rgb(x, y))]
        if xs:
            rows[y] = xs
    return rows


def wave(screen, area):
    """The wave's rows and its left and right ends: red runs at least 12 px
    wide with at most three rows' height, or None."""
    rows = red_rows(screen, area)
    wide = {y: xs for y, xs in rows.items() if max(xs) - min(xs) >= 12 and len(xs) >= 6}
    if not wide:
        return None
    ys = sorted(wide)
    if ys[-1] - ys[0] > 2:
        return None
    return ys, min(min(wide[y]) for y in ys), max(max(wide[y]) for y in ys)


def misspelt_word_has_a_wave_and_a_tag_none(editor):
    """"Превет" in the prose is underlined with the red wave under its own glyphs;
    the same letters as a login inside a tag, and a correct word, are not."""
    page = editor.folder / "spelling.lrk"
    write_page(page, "Превет ^u:превет^ мир\n")
    editor.write_settings(SETTINGS)
    editor.start(str(page))
    editor.wait_active()
    area = client_area(editor)
    # The dictionaries load after the window is up.
    found = wait_for("a red wave under the misspelt word", lambda: wave(shot(editor), area), STEP_TIMEOUT)
    ys, left, right = found
    screen = shot(editor)
    glyphs = [x for x in range(left, right + 1) for y in range(ys[0] - 16, ys[0]) if is_dark(screen.rgb(x, y))]
    expect(glyphs, f"no glyphs above the wave at x {left}..{right}, y {ys}")
    # Nothing red in the wave's rows right of the word: under the tag and
    # under the correct word.
    x0, _, width, _ = area
    beyond = [(x, y) for y in range(ys[0] - 1, ys[-1] + 2) for x in range(right + 4, x0 + width)
              if is_red(screen.rgb(x, y))]
    expect(not beyond, f"red under the tag or the correct word at {beyond[:5]}")
    # The first word alone: the wave is no wider than it.
    expect(right - left < width / 3, f"the wave runs from {left} to {right}, wider than one word")
    editor.close_with_alt_f4()


def rule_rows(screen, area):
    """Rows holding a dashed grey line across most of the text area (the
    client area without its menu bar, scroll bar and status bar)."""
    x0, y0, width, height = area
    found = []
    for y in range(y0 + 40, y0 + height - 40):
        grey = sum(1 for x in range(x0 + 10, x0 + width - 30, 2) if is_rule_grey(screen.rgb(x, y)))
        if grey > (width - 40) / 2 * 0.3:
            found.append(y)
    return found


def page_end_rule_shows_after_line_31(editor):
    """No rule with 31 lines; a line break at the top makes 32 and the rule
    shows under line 31, and stays there as more lines come above."""
    page = editor.folder / "lines.lrk"
    write_page(page, "".join(f"строка {n}\n" for n in range(1, 32)))
    editor.write_settings(SETTINGS)
    editor.start(str(page))
    editor.wait_active()
    area = client_area(editor)
    time.sleep(1.0)  # nothing is to appear: give a late paint its chance
    expect(not rule_rows(shot(editor), area), "a rule shows with 31 lines")
    editor.desktop.key("ctrl+Home")
    editor.desktop.key("Return")
    first = wait_for("the rule under line 31", lambda: rule_rows(shot(editor), area))
    editor.desktop.key("Return")
    editor.desktop.key("Return")
    time.sleep(0.5)
    again = rule_rows(shot(editor), area)
    expect(again == first, f"the rule moved from rows {first} to {again} as lines came above")
    editor.close_with_alt_f4()


CASES = {
    "misspelt_word_has_a_wave_and_a_tag_none": misspelt_word_has_a_wave_and_a_tag_none,
    "page_end_rule_shows_after_line_31": page_end_rule_shows_after_line_31,
}


def no_dictionary(case):
    if case.startswith("misspelt") and not Path("/usr/share/hunspell/ru_RU.dic").exists():
        return "no Russian dictionary"
    return None


if __name__ == "__main__":
    sys.exit(run_cases(CASES, __doc__, skip=no_dictionary))
