#!/usr/bin/env python3
"""The installed editor: the files `cmake --install` puts in a staging tree,
their validity for the desktop's tools, the command-line options, and the
installed editor opening a page given on its command line from a read-only
program folder, with its settings in the user's configuration folder.
The package case makes the .deb of the same build with CPack, checks it with
lintian (any error or warning fails), and runs the editor unpacked from it."""

import argparse
import gzip
import os
import re
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "desktop"))
import desktop_test  # noqa: E402

TITLE = "Larkspire Page Editor"
TIMEOUT = 30


Failure = desktop_test.Failure


def expect(condition, message):
    if not condition:
        raise Failure(message)


def wait_for(what, condition, timeout=TIMEOUT):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.05)
    raise Failure(f"timed out waiting for {what}")


def run(*command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, timeout=TIMEOUT, **kwargs)


def install(build, stage):
    env = dict(os.environ, DESTDIR=str(stage))
    result = run("cmake", "--install", str(build), "--prefix", "/usr", env=env)
    expect(result.returncode == 0, f"cmake --install failed:\n{result.stdout}{result.stderr}")
    return stage / "usr"


def make_package(build, cpack, work):
    """The .deb that scripts/package.sh makes, made from this build's tree."""
    output = work / "package"
    result = run(cpack, "--config", str(build / "CPackConfig.cmake"), "-G", "DEB", "-B", str(output))
    expect(result.returncode == 0, f"cpack failed:\n{result.stdout}{result.stderr}")
    debs = list(output.glob("*.deb"))
    expect(len(debs) == 1, f"cpack made {debs}")
    return debs[0]


def check_lintian(deb):
    lintian = shutil.which("lintian")
    expect(lintian, "lintian is not installed (scripts/setup.sh lintian installs it)")
    result = subprocess.run([lintian, "--fail-on", "error,warning", str(deb)],
                            capture_output=True, text=True, timeout=120)
    tags = [line for line in result.stdout.splitlines() if re.match(r"[EW]: ", line)]
    expect(result.returncode == 0 and not tags,
           f"lintian exit {result.returncode}:\n{result.stdout}{result.stderr}")


def unpack(deb, work):
    root = work / "root"
    result = run("dpkg-deb", "-x", str(deb), str(root))
    expect(result.returncode == 0, f"dpkg-deb -x: {result.stderr}")
    return root / "usr"


def check_package_documents(deb, prefix):
    """The changelog's latest entry is the package's version, and the copyright
    file names the licence that the AppStream data declares."""
    version = run("dpkg-deb", "-f", str(deb), "Version").stdout.strip()
    doc = prefix / "share/doc/larkspire-editor"
    heading = gzip.decompress((doc / "changelog.gz").read_bytes()).decode().splitlines()[0]
    expect(heading.startswith(f"larkspire-editor ({version}) "),
           f"the changelog's latest entry {heading!r} is not version {version}")
    metainfo = (prefix / "share/metainfo/larkspire-editor.metainfo.xml").read_text()
    licence = re.search(r"<project_license>([^<]+)</project_license>", metainfo).group(1)
    copyright_text = (doc / "copyright").read_text()
    expect(f"\nLicense: {licence}\n" in copyright_text,
           f"the copyright file does not give the licence {licence!r}:\n{copyright_text}")


def check_run_time_depends(deb):
    """The package that holds Qt's Russian texts, which the editor loads at run
    time (dpkg-shlibdeps cannot see them), is among the .deb's dependencies."""
    depends = run("dpkg-deb", "-f", str(deb), "Depends").stdout
    named = {re.split(r"[ (]", item.strip())[0] for item in depends.split(",")}
    owner = run("dpkg-query", "-S", "/usr/share/qt6/translations/qtbase_ru.qm")
    expect(owner.returncode == 0, f"no package holds Qt's Russian texts here: {owner.stderr}")
    package = owner.stdout.split(":")[0].strip()
    expect(package in named, f"the .deb does not depend on {package}, which holds Qt's Russian texts: {depends}")


def check_layout(prefix, module_dir, modules):
    expected = {
        "bin/larkspire-editor",
        "share/applications/larkspire-editor.desktop",
        "share/mime/packages/larkspire-editor.xml",
        "share/icons/hicolor/scalable/apps/larkspire-editor.svg",
        "share/metainfo/larkspire-editor.metainfo.xml",
        "share/man/man1/larkspire-editor.1.gz",
        "share/doc/larkspire-editor/copyright",
        "share/doc/larkspire-editor/changelog.gz",
    } | {f"{module_dir}/{name}" for name in modules}
    found = {str(p.relative_to(prefix)) for p in prefix.rglob("*") if p.is_file()}
    expect(found == expected, f"installed files differ: missing {sorted(expected - found)}, "
                              f"unexpected {sorted(found - expected)}")
    expect(os.access(prefix / "bin/larkspire-editor", os.X_OK), "the editor is not executable")

    desktop = prefix / "share/applications/larkspire-editor.desktop"
    result = run("desktop-file-validate", str(desktop))
    expect(result.returncode == 0 and not result.stdout.strip(),
           f"desktop-file-validate: {result.stdout}{result.stderr}")
    entry = desktop.read_text()
    for line in ("Exec=larkspire-editor %F", "MimeType=application/x-larkspire-page;", "Icon=larkspire-editor"):
        expect(line in entry.splitlines(), f"the desktop entry lacks {line!r}")

    with tempfile.TemporaryDirectory() as scratch:
        mime = Path(scratch) / "mime"
        shutil.copytree(prefix / "share/mime", mime)
        result = run("update-mime-database", str(mime))
        expect(result.returncode == 0, f"update-mime-database: {result.stderr}")
        globs = (mime / "globs2").read_text()
        expect("application/x-larkspire-page:*.lrk" in globs, "*.lrk is not given its own type")
        subclasses = (mime / "subclasses").read_text()
        expect("application/x-larkspire-page text/plain" in subclasses, "the page type is not a kind of text/plain")


def check_options(editor):
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    cases = [
        (["--help"], 0, "stdout", "Usage:"),
        (["--version"], 0, "stdout", f"{TITLE} "),
        (["--no-such-option"], 2, "stderr", "no-such-option"),
    ]
    for args, status, stream, text in cases:
        result = run(str(editor), *args, env=env)
        output = getattr(result, stream)
        expect(result.returncode == status and text in output,
               f"{args}: exit {result.returncode}, {stream} {output!r}; expected exit {status} with {text!r}")
        if status == 2:
            expect(len(result.stderr.strip().splitlines()) == 1, f"{args}: not one line: {result.stderr!r}")


class Desktop(desktop_test.Desktop):
    """An Xvfb display with openbox, on a display number held by the server's lock."""

    def env(self, **extra):
        # The tests around this one run on the offscreen platform; this one is on X.
        return dict(super().env(), QT_QPA_PLATFORM="xcb", **extra)

    def xdotool(self, *args):
        return run("xdotool", *args, env=self.env()).stdout.strip()

    def window_names(self):
        ids = self.xdotool("search", "--onlyvisible", "--name", ".").split()
        return [self.xdotool("getwindowname", wid) for wid in ids]


def check_installed_editor(prefix, work):
    page = work / "page.lrk"
    page.write_bytes("первая ^br^ строка\r\nвторая".encode("cp1251"))
    config = work / "config"
    bin_dir = prefix / "bin"
    bin_dir.chmod(0o555)
    try:
        with Desktop(work) as desktop:
            env = desktop.env(XDG_CONFIG_HOME=str(config), HOME=str(work))
            if os.geteuid() == 0:
                env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"
            log = (work / "editor.log").open("w")
            editor = subprocess.Popen([str(bin_dir / "larkspire-editor"), str(page)], cwd=str(work), env=env,
                                      stdout=log, stderr=subprocess.STDOUT)
            try:
                caption = f"page.lrk - {TITLE}"
                try:
                    window = wait_for(f"the window {caption!r}",
                                      lambda: desktop.xdotool("search", "--onlyvisible", "--name", f"^{caption}$"))
                except Failure as failure:
                    log_text = (work / "editor.log").read_text(errors="replace")
                    raise Failure(f"{failure}; windows: {desktop.window_names()}; running: {editor.poll() is None}; "
                                  f"log: {log_text[-2000:]}")
                window = window.split()[0]
                desktop.xdotool("windowactivate", "--sync", window)
                desktop.xdotool("key", "--clearmodifiers", "ctrl+End")
                desktop.xdotool("type", "--delay", "30", "Z")
                desktop.xdotool("key", "--clearmodifiers", "ctrl+s")
                wait_for("the page saved with the typed key", lambda: page.read_bytes().endswith(b"Z"))
                expect(page.read_bytes() == "первая ^br^ строка\r\nвтораяZ".encode("cp1251"),
                       f"the saved page holds {page.read_bytes()!r}")
                desktop.xdotool("key", "--clearmodifiers", "alt+F4")
                try:
                    editor.wait(timeout=TIMEOUT)
                except subprocess.TimeoutExpired:
                    raise Failure(f"the editor did not end after Alt+F4; windows: {desktop.window_names()}")
                expect(editor.returncode == 0,
                       f"the editor ended with {editor.returncode}: {(work / 'editor.log').read_text(errors='replace')}")
            finally:
                if editor.poll() is None:
                    editor.kill()
                    editor.wait()
    finally:
        bin_dir.chmod(0o755)
    settings = config / "larkspire-editor" / "Settings.ini"
    expect(settings.is_file(), f"no settings in the configuration folder; found {sorted(map(str, work.rglob('*')))}")
    expect(b"[Position]" in settings.read_bytes() and b"Font=Lucida Console" in settings.read_bytes(),
           f"settings file: {settings.read_bytes()!r}")
    expect(not (bin_dir / "Settings.ini").exists(), "settings written beside the installed editor")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True, type=Path)
    parser.add_argument("--module-dir", required=True)
    parser.add_argument("--module", action="append", default=[])
    parser.add_argument("--cpack", default="cpack")
    parser.add_argument("case", choices=["layout", "options", "installed_editor", "package"])
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as scratch:
        work = Path(scratch)
        os.chmod(work, 0o755)
        try:
            if args.case == "package":
                deb = make_package(args.build, args.cpack, work)
                check_lintian(deb)
                prefix = unpack(deb, work)
            else:
                prefix = install(args.build, work / "stage")
            if args.case in ("layout", "package"):
                check_layout(prefix, args.module_dir, args.module)
            if args.case == "package":
                check_package_documents(deb, prefix)
                check_run_time_depends(deb)
            if args.case == "options":
                check_options(prefix / "bin/larkspire-editor")
            if args.case in ("installed_editor", "package"):
                check_installed_editor(prefix, work)
        except Failure as failure:
            print(f"FAIL: {failure}", file=sys.stderr)
            return 1
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
