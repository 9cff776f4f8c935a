#!/usr/bin/env python3
"""Keeps docs/ARCHITECTURE.md true to the tree: every path it names exists,
every Class::member it names is defined in the sources, and every test it
cites as a guard is a test function of the file named before it."""
import re
import sys
from pathlib import Path

ROOT = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parents[2]
DOC = ROOT / "docs/ARCHITECTURE.md"
SOURCE_DIRS = ["markup", "site", "platform", "editor", "dialogs", "app", "browser", "bench"]


def sources():
    for folder in SOURCE_DIRS:
        for path in (ROOT / folder).rglob("*"):
            if path.suffix in (".cpp", ".h"):
                yield path


def path_exists(name):
    # "editor/RowPainter" names a file pair, "app/Documents.cpp" one file, "tests/desktop/" a folder.
    if "*" in name or "…" in name:
        return True
    for base in (ROOT, ROOT / "tests"):
        candidate = base / name.rstrip("/")
        if candidate.exists() or any(candidate.with_name(candidate.name + ext).exists()
                                     for ext in (".h", ".cpp", ".sh", ".py")):
            return True
    return False


def test_functions(path):
    text = path.read_text(encoding="utf-8")
    names = set(re.findall(r"\bvoid\s+(\w+)\s*\(", text))
    for suite, case in re.findall(r"\bTEST(?:_F|_P)?\s*\(\s*(\w+)\s*,\s*(\w+)\s*\)", text):
        names |= {f"{suite}.{case}", case}
    return names


def main():
    doc = DOC.read_text(encoding="utf-8")
    faults = []
    quoted = re.findall(r"`([^`]+)`", doc)

    for token in quoted:
        if re.fullmatch(r"[\w.-]+(/[\w.*…-]*)+", token) and not token.startswith(("http", "--")):
            if not path_exists(token):
                faults.append(f"no such file or folder: {token}")

    code = "\n".join(path.read_text(encoding="utf-8", errors="replace") for path in sources())
    for token in quoted:
        member = re.fullmatch(r"(?:\w+::)*(\w+)::(\w+)", token)
        if member and not re.search(rf"\b{member.group(1)}::{member.group(2)}\b|"
                                    rf"\b(?:class|struct) (?:\w+::)*{member.group(1)}\b[^;][\s\S]{{0,6000}}?\b{member.group(2)}\b", code):
            faults.append(f"not in the sources: {token}")

    # A guard list: "`tests/x/FileTest.cpp` `oneTest`, `otherTest`; `tests/...`".
    guards = doc.split("## Invariants", 1)[1] if "## Invariants" in doc else ""
    cited = 0
    for segment in re.split(r";|\.\s|\n-", guards):
        file_match = re.search(r"`(tests/[\w/]+\.cpp)`", segment)
        if not file_match:
            continue
        path = ROOT / file_match.group(1)
        if not path.exists():
            continue  # reported above
        names = test_functions(path)
        for test in re.findall(r"`([\w.]+)`", segment[file_match.end():]):
            cited += 1
            if test not in names:
                faults.append(f"{file_match.group(1)} has no test {test}")
    if cited == 0:
        faults.append("the invariants cite no test")

    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
