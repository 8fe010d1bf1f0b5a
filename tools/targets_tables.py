#!/usr/bin/env python3
"""Writes the tables of builds in README.md and doc/building.md from packaging/targets.

usage: python3 tools/targets_tables.py [--check]

Each table stands between a line "<!-- NAME: written by tools/targets_tables.py -->"
and a line "<!-- end of NAME -->", and is written anew from packaging/targets
(each build's line and the "for:" comment under it) and the last release's
version in CHANGELOG.md. With --check nothing is written: the exit status is 1 if a
table differs from what would be written, and the differences are printed.
Run it after adding a build or making a release.
"""

import os
import re
import sys

from version import released

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def read(path):
    with open(os.path.join(ROOT, path)) as f:
        return f.read()


def targets():
    """The builds of packaging/targets, in its order, each with what it is for."""
    found = []
    for line in read("packaging/targets").splitlines():
        if line.startswith("#   for: ") and found:
            found[-1]["for"] = line[len("#   for: "):]
        elif line.strip() and not line.startswith("#"):
            name, toolchain, compiler, deb, archive, libc, *runs = line.split()
            found.append(dict(name=name, toolchain=toolchain, compiler=compiler, deb=deb, archive=archive,
                              libc=libc, runs=" ".join(runs), **{"for": ""}))
    return found


def version():
    """The last release's, whose files the downloads name."""
    return released()


def program_file(t, v):
    """The release's file that holds the program without installing anything."""
    if t["archive"] == "-":
        return "wertetabelle-%s.wasm" % v
    return "wertetabelle-%s-%s.%s" % (v, t["archive"], "zip" if t["archive"].startswith("windows") else "tar.gz")


def downloads(builds, v):
    rows = ["| For | Debian package | The program, without installing |", "|---|---|---|"]
    for t in builds:
        deb = "`wertetabelle_%s_%s.deb`" % (v, t["deb"]) if t["deb"] != "-" else "-"
        rows.append("| %s | %s | `%s` |" % (t["for"], deb, program_file(t, v)))
    return rows


def processors(builds, v):
    rows = ["| Toolchain file | Runs under | Packages | For |", "|---|---|---|---|"]
    for t in builds:
        if t["toolchain"] == "-" or not t["archive"].startswith("linux-"):
            continue
        packages = ("%s `.deb`, " % t["deb"] if t["deb"] != "-" else "") + "`%s.tar.gz`" % t["archive"]
        rows.append("| `cmake/%s.cmake` | `%s` | %s | %s |" % (t["toolchain"], t["runs"], packages, t["for"]))
    return rows


TABLES = {"README.md": {"downloads": downloads}, "doc/building.md": {"processors": processors}}


def rewritten(text, name, rows):
    start = "<!-- %s: written by tools/targets_tables.py -->" % name
    end = "<!-- end of %s -->" % name
    pattern = re.compile(r"(^%s\n).*?(^%s$)" % (re.escape(start), re.escape(end)), re.M | re.S)
    if not pattern.search(text):
        raise SystemExit("%s has no lines %r and %r" % (name, start, end))
    return pattern.sub(lambda m: m.group(1) + "\n".join(rows) + "\n" + m.group(2), text)


def main():
    check = sys.argv[1:] == ["--check"]
    builds, v = targets(), version()
    stale = []
    for path, tables in TABLES.items():
        text = read(path)
        new = text
        for name, table in tables.items():
            new = rewritten(new, name, table(builds, v))
        if new != text:
            stale.append(path)
            if not check:
                with open(os.path.join(ROOT, path), "w") as f:
                    f.write(new)
    if check:
        for path in stale:
            print("FAILED: %s: its tables differ from packaging/targets; run python3 tools/targets_tables.py" % path)
        print("%d passed, %d failed" % (len(TABLES) - len(stale), len(stale)))
        return 1 if stale else 0
    for path in stale:
        print("wrote", path)
    return 0


if __name__ == "__main__":
    sys.exit(main())
