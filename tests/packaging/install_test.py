#!/usr/bin/env python3
"""The installed editor: the files `cmake --install` puts in a staging tree,
their validity for the desktop's tools and the software centres (AppStream),
the command-line options with and without the browser library, and the
installed editor opening a page given on its command line from a read-only
program folder, with its settings in the user's configuration folder.
The package case makes the two .debs of the same build with CPack (the
editor, and the browser library), checks their relations, contents and
hardening and runs them through lintian (any error, warning or hardening tag
fails), and runs the editor unpacked from its own package alone."""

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
APP_ID = "example.larkspire.pageeditor"
EDITOR_PACKAGE = "larkspire-editor"
BROWSER_PACKAGE = "larkspire-editor-browser"
BROWSER_HINT = "Браузер: установите пакет larkspire-editor-browser."
SOURCE = Path(__file__).resolve().parent.parent.parent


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


def install(build, stage, component=None):
    env = dict(os.environ, DESTDIR=str(stage))
    only = ["--component", component] if component else []
    result = run("cmake", "--install", str(build), "--prefix", "/usr", *only, env=env)
    expect(result.returncode == 0, f"cmake --install failed:\n{result.stdout}{result.stderr}")
    return stage / "usr"


def make_packages(build, cpack, work):
    """The .debs that scripts/package.sh makes, made from this build's tree,
    by package name."""
    output = work / "package"
    result = run(cpack, "--config", str(build / "CPackConfig.cmake"), "-G", "DEB", "-B", str(output))
    expect(result.returncode == 0, f"cpack failed:\n{result.stdout}{result.stderr}")
    debs = {field(deb, "Package"): deb for deb in output.glob("*.deb")}
    expect(sorted(debs) == [EDITOR_PACKAGE, BROWSER_PACKAGE], f"cpack made {sorted(debs)}")
    return debs


def field(deb, name):
    return run("dpkg-deb", "-f", str(deb), name).stdout.strip()


def relations(deb, name):
    """A relation field as {package: version constraint or ""}."""
    named = {}
    for item in filter(None, (part.strip() for part in field(deb, name).split(","))):
        match = re.fullmatch(r"([^ (]+)\s*(?:\((.*)\))?", item)
        named[match.group(1)] = match.group(2) or ""
    return named


def check_relations(debs):
    """The editor recommends the browser of its own version and needs no web
    engine; the browser needs the editor of its own version and the engine."""
    editor, browser = debs[EDITOR_PACKAGE], debs[BROWSER_PACKAGE]
    version = field(editor, "Version")
    expect(field(browser, "Version") == version, "the two packages have different versions")
    recommends = relations(editor, "Recommends")
    expect(recommends.get(BROWSER_PACKAGE) == f"= {version}",
           f"the editor does not recommend {BROWSER_PACKAGE} (= {version}): {recommends}")
    editor_depends = relations(editor, "Depends")
    expect(not [name for name in editor_depends if "webengine" in name],
           f"the editor package depends on the web engine: {editor_depends}")
    browser_depends = relations(browser, "Depends")
    expect(browser_depends.get(EDITOR_PACKAGE) == f"= {version}",
           f"the browser does not depend on {EDITOR_PACKAGE} (= {version}): {browser_depends}")
    for engine in ("libqt6webenginewidgets6", "libqt6webenginecore6", "libqt6webenginecore6-bin"):
        expect(engine in browser_depends, f"the browser package does not depend on {engine}: {browser_depends}")


def check_contents(debs, module_dir, modules):
    """Each package holds its own files: the browser library is in the
    browser's package alone, every other file in the editor's."""
    def files(deb):
        listing = run("dpkg-deb", "-c", str(deb)).stdout.splitlines()
        return {line.split()[5].lstrip("./") for line in listing if line.startswith("-")}
    editor_expected = {f"usr/{name}" for name in editor_files()}
    browser_expected = {f"usr/{module_dir}/{name}" for name in modules} | {
        f"usr/share/doc/{BROWSER_PACKAGE}/copyright", f"usr/share/doc/{BROWSER_PACKAGE}/changelog.gz"}
    for deb, expected in ((debs[EDITOR_PACKAGE], editor_expected), (debs[BROWSER_PACKAGE], browser_expected)):
        found = files(deb)
        expect(found == expected, f"{deb.name}: missing {sorted(expected - found)}, unexpected {sorted(found - expected)}")


def check_lintian(debs):
    lintian = shutil.which("lintian")
    expect(lintian, "lintian is not installed (scripts/setup.sh lintian installs it)")
    result = subprocess.run([lintian, "--fail-on", "error,warning", "--display-info", "--pedantic",
                             "--tag-display-limit", "0", *map(str, debs.values())],
                            capture_output=True, text=True, timeout=300)
    tags = [line for line in result.stdout.splitlines() if re.match(r"[EW]: ", line) or ": hardening-" in line]
    expect(result.returncode == 0 and not tags,
           f"lintian exit {result.returncode}:\n{result.stdout}{result.stderr}")


def check_hardening(binary, executable):
    """Debian's hardening flags show in the binary: position-independent,
    RELRO with immediate binding, and for the editor the stack protector."""
    def readelf(*args):
        result = run("readelf", "--wide", *args, str(binary))
        expect(result.returncode == 0, f"readelf {args}: {result.stderr}")
        return result.stdout
    expect(re.search(r"Type:\s+DYN", readelf("--file-header")), f"{binary.name} is not position-independent")
    expect("GNU_RELRO" in readelf("--program-headers"), f"{binary.name} has no RELRO segment")
    dynamic = readelf("--dynamic")
    expect(re.search(r"\(FLAGS\).*BIND_NOW", dynamic) or re.search(r"\(FLAGS_1\).*\bNOW\b", dynamic),
           f"{binary.name} is not bound at load time (-z now)")
    if executable:
        expect(re.search(r"\(FLAGS_1\).*\bPIE\b", dynamic), f"{binary.name} is not a PIE")
        symbols = readelf("--dyn-syms")
        expect("__stack_chk_fail" in symbols, f"{binary.name} has no stack protector")


def check_build_flags(build):
    """Every compile and link line of the two packaged binaries carries
    Debian's hardening flags, which the binaries cannot always show (a
    fortified call is left only where the compiler could not prove a size
    safe)."""
    expect((build / "build.ninja").is_file(), f"{build} is not a Ninja build; its compile lines cannot be read")
    result = run("ninja", "-C", str(build), "-t", "commands", "larkspire-editor", "larkspire-browser")
    expect(result.returncode == 0, f"ninja -t commands: {result.stderr}")
    compiles = [line for line in result.stdout.splitlines() if " -c " in line and re.search(r"\.cpp(\s|$)", line)]
    links = [line for line in result.stdout.splitlines()
             if re.search(r" -o (larkspire-editor|liblarkspire-browser\.so) ", line)]
    expect(compiles and len(links) == 2, f"compile or link lines not found in:\n{result.stdout[:2000]}")
    for line in compiles:
        for flag in ("-D_FORTIFY_SOURCE=2", "-fstack-protector-strong", "-Werror=format-security"):
            expect(flag in line.split(), f"compiled without {flag}: {line}")
    for line in links:
        for flag in ("-Wl,-z,relro", "-Wl,-z,now"):
            expect(flag in line.split(), f"linked without {flag}: {line}")


def unpack(deb, work):
    root = work / "root"
    root.mkdir(parents=True, exist_ok=True)
    result = run("dpkg-deb", "-x", str(deb), str(root))
    expect(result.returncode == 0, f"dpkg-deb -x: {result.stderr}")
    return root / "usr"


def check_package_documents(deb, prefix):
    """The changelog's latest entry is the package's version, and the copyright
    file names the licence that the AppStream data declares."""
    version = field(deb, "Version")
    doc = prefix / "share/doc/larkspire-editor"
    heading = gzip.decompress((doc / "changelog.gz").read_bytes()).decode().splitlines()[0]
    expect(heading.startswith(f"larkspire-editor ({version}) "),
           f"the changelog's latest entry {heading!r} is not version {version}")
    metainfo = (prefix / f"share/metainfo/{APP_ID}.metainfo.xml").read_text()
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


def editor_files():
    return {
        "bin/larkspire-editor",
        f"share/applications/{APP_ID}.desktop",
        "share/mime/packages/larkspire-editor.xml",
        "share/icons/hicolor/scalable/apps/larkspire-editor.svg",
        f"share/metainfo/{APP_ID}.metainfo.xml",
        "share/man/man1/larkspire-editor.1.gz",
        f"share/doc/{EDITOR_PACKAGE}/copyright",
        f"share/doc/{EDITOR_PACKAGE}/changelog.gz",
        f"share/lintian/overrides/{EDITOR_PACKAGE}",
    }


def check_layout(prefix, module_dir, modules):
    expected = editor_files() | {f"{module_dir}/{name}" for name in modules}
    if modules:
        expected |= {f"share/doc/{BROWSER_PACKAGE}/copyright", f"share/doc/{BROWSER_PACKAGE}/changelog.gz"}
    found = {str(p.relative_to(prefix)) for p in prefix.rglob("*") if p.is_file()}
    expect(found == expected, f"installed files differ: missing {sorted(expected - found)}, "
                              f"unexpected {sorted(found - expected)}")
    expect(os.access(prefix / "bin/larkspire-editor", os.X_OK), "the editor is not executable")

    desktop = prefix / f"share/applications/{APP_ID}.desktop"
    result = run("desktop-file-validate", str(desktop))
    expect(result.returncode == 0 and not result.stdout.strip(),
           f"desktop-file-validate: {result.stdout}{result.stderr}")
    entry = desktop.read_text()
    # One page per editor: the desktop starts an editor for each file.
    for line in ("Exec=larkspire-editor %f", "MimeType=application/x-larkspire-page;", "Icon=larkspire-editor"):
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


def check_metadata(prefix, version):
    """The AppStream data passes the pedantic check and fits the desktop
    entry, the About box's site address, the changelog and the README's
    picture."""
    metainfo = prefix / f"share/metainfo/{APP_ID}.metainfo.xml"
    result = run("appstreamcli", "validate", "--pedantic", "--no-net", "--no-color", str(metainfo))
    problems = [line for line in result.stdout.splitlines() if re.match(r"[EWP]: ", line)]
    expect(result.returncode == 0 and not problems, f"appstreamcli validate: {result.stdout}{result.stderr}")
    text = metainfo.read_text()

    def elements(pattern):
        return re.findall(pattern, text, re.S)
    expect(elements(r"<id>([^<]+)</id>") == [APP_ID], f"the component id is not {APP_ID}")
    launchable = elements(r'<launchable type="desktop-id">([^<]+)</launchable>')
    expect(launchable == [f"{APP_ID}.desktop"] and (prefix / "share/applications" / launchable[0]).is_file(),
           f"the launchable {launchable} is not the installed desktop entry")
    site = re.search(r'MakerSiteAddress = QStringLiteral\("([^"]+)"\)',
                     (SOURCE / "site/SiteAddresses.h").read_text()).group(1)
    expect(elements(r'<url type="homepage">([^<]+)</url>') == [site], f"the homepage is not the maker's site {site}")
    expect(re.search(r'<developer id="[^"]+">\s*<name>[^<]+</name>', text), "no developer with an id and a name")
    versions = elements(r'<release version="([^"]+)" date="\d{4}-\d\d-\d\d"')
    changelog = re.findall(r"^larkspire-editor \(([^)]+)\) ", (SOURCE / "packaging/changelog").read_text(), re.M)
    expect(versions == changelog and versions[0] == version,
           f"the releases {versions} are not the changelog's {changelog} (version {version})")
    images = elements(r'<image type="source" width="(\d+)" height="(\d+)">([^<]+)</image>')
    picture = (SOURCE / "docs/screenshot.png").read_bytes()
    size = (str(int.from_bytes(picture[16:20], "big")), str(int.from_bytes(picture[20:24], "big")))
    expect(len(images) == 1 and images[0][:2] == size and images[0][2].endswith("/screenshot.png")
           and re.match(r"https://", images[0][2]) and "/tmp" not in images[0][2] and str(SOURCE) not in images[0][2],
           f"the screenshot {images} is not docs/screenshot.png ({size}) at a published address")
    for element in ('<content_rating type="oars-1.1"/>', "<control>keyboard</control>"):
        expect(element in text, f"the AppStream data lacks {element}")
    desktop = prefix / f"share/applications/{APP_ID}.desktop"
    result = run("desktop-file-validate", str(desktop))
    expect(result.returncode == 0 and not result.stdout.strip(),
           f"desktop-file-validate: {result.stdout}{result.stderr}")


def check_browser_hint(build, work):
    """--help tells how to get the browser where its library is missing, and
    only there."""
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    for component, hint in (("editor", True), (None, False)):
        prefix = install(build, work / f"stage-{component or 'all'}", component)
        result = run(str(prefix / "bin/larkspire-editor"), "--help", env=env)
        expect(result.returncode == 0 and (BROWSER_HINT in result.stdout) == hint,
               f"--help of {component or 'the whole'} install: exit {result.returncode}, {result.stdout!r}")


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
    parser.add_argument("case", choices=["layout", "options", "metadata", "installed_editor", "package"])
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as scratch:
        work = Path(scratch)
        os.chmod(work, 0o755)
        try:
            if args.case == "package":
                debs = make_packages(args.build, args.cpack, work)
                check_relations(debs)
                check_contents(debs, args.module_dir, args.module)
                check_lintian(debs)
                deb = debs[EDITOR_PACKAGE]
                # The editor alone: it runs without the browser library.
                prefix = unpack(deb, work)
                browser = unpack(debs[BROWSER_PACKAGE], work / "browser")
                check_build_flags(args.build)
                check_hardening(prefix / "bin/larkspire-editor", executable=True)
                for name in args.module:
                    check_hardening(browser / args.module_dir / name, executable=False)
            else:
                prefix = install(args.build, work / "stage")
            if args.case == "layout":
                check_layout(prefix, args.module_dir, args.module)
            if args.case == "package":
                check_layout(prefix, args.module_dir, [])
                check_package_documents(deb, prefix)
                check_run_time_depends(deb)
            if args.case == "metadata":
                version = run(str(prefix / "bin/larkspire-editor"), "--version").stdout.split()[-1]
                check_metadata(prefix, version)
            if args.case == "options":
                check_options(prefix / "bin/larkspire-editor")
                check_browser_hint(args.build, work)
            if args.case in ("installed_editor", "package"):
                check_installed_editor(prefix, work)
        except Failure as failure:
            print(f"FAIL: {failure}", file=sys.stderr)
            return 1
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
