#!/usr/bin/env python3
"""The version, kept in CMakeLists.txt, and its copies.

usage: python3 tools/version.py            prints the version a build names
       python3 tools/version.py --released prints the last release's version
       python3 tools/version.py --check    checks every copy; status 1 if one differs

CMakeLists.txt holds it: the numbers in its project() line, and "~dev" after
them in the WERTETABELLE_VERSION line between two releases, so that a build of
unreleased changes sorts before the release it leads to. The copies that the
build cannot write itself follow one rule:

- between releases (CHANGELOG.md's top entry is "Unreleased"), the version is
  NUMBERS~dev, newer than the last release, and so are the Debian changelog's
  top entry (NUMBERS~dev-1, UNRELEASED) and the RPM's Version and changelog;
- at a release (its top entry is "NUMBERS (YYYY-MM-DD)"), the version is
  NUMBERS, and so are the others';
- a guide that names a release's file or tag names the last release.
"""

import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
GUIDES = ["README.md", "CONTRIBUTING.md", "doc/building.md", "doc/packaging.md", "bench/README.md", "web/README.md"]


def read(path):
    with open(os.path.join(ROOT, path)) as f:
        return f.read()


def version():
    cmake = read("CMakeLists.txt")
    numbers = re.search(r"^project\(wertetabelle VERSION ([0-9.]+) ", cmake, re.M).group(1)
    line = re.search(r"^set\(WERTETABELLE_VERSION \$\{PROJECT_VERSION\}(\S*) ", cmake, re.M)
    return numbers + (line.group(1) if line else "?")


def key(v):
    return tuple(int(n) for n in v.split("~")[0].split("."))


def changelog_top():
    """CHANGELOG.md's top entry: "Unreleased" or a version."""
    heading = re.search(r"^## (\S+)", read("CHANGELOG.md"), re.M).group(1)
    return heading


def released():
    return re.search(r"^## ([0-9][0-9.]*) \(", read("CHANGELOG.md"), re.M).group(1)


def copies():
    """Each copy: (where, what it names)."""
    rpm_build_file = read("packaging/rpm/wertetabelle.spec")
    rpm_changelog = rpm_build_file.split("\n%changelog\n", 1)[1]
    debian = read("packaging/debian/changelog").split("\n", 1)[0]
    return [
        ("packaging/debian/changelog's top entry", re.match(r"wertetabelle \(([^)]*)-1\)", debian).group(1)),
        ("packaging/rpm/wertetabelle.spec's Version", re.search(r"^Version: *(\S+)", rpm_build_file, re.M).group(1)),
        ("packaging/rpm/wertetabelle.spec's %changelog", re.search(r" - (\S+)-1\n", rpm_changelog).group(1)),
    ]


def problems():
    v, top, last = version(), changelog_top(), released()
    found = []
    if top == "Unreleased":
        if not v.endswith("~dev") or key(v) <= key(last):
            found.append("CHANGELOG.md has unreleased changes: CMakeLists.txt must name a version "
                         "newer than %s with ~dev, not %s" % (last, v))
        debian = read("packaging/debian/changelog").split("\n", 1)[0]
        if "UNRELEASED" not in debian:
            found.append("packaging/debian/changelog's top entry for %s must be UNRELEASED" % v)
    elif top != v:
        found.append("CHANGELOG.md's top entry is for %s, CMakeLists.txt says %s" % (top, v))
    for where, named in copies():
        if named != v:
            found.append("%s is %s, CMakeLists.txt says %s" % (where, named, v))
    for guide in GUIDES:
        for named in re.findall(r"(?:wertetabelle[-_]|\bv)([0-9]+\.[0-9]+\.[0-9]+)", read(guide)):
            if named != last:
                found.append("%s names %s, the last release is %s" % (guide, named, last))
                break
    return found


def main():
    if sys.argv[1:] == ["--check"]:
        found = problems()
        for problem in found:
            print("FAILED: " + problem)
        print("%s: every copy of the version %s" % ("wrong" if found else "right", version()))
        return 1 if found else 0
    print(released() if sys.argv[1:] == ["--released"] else version())
    return 0


if __name__ == "__main__":
    sys.exit(main())
