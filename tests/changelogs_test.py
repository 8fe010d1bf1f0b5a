#!/usr/bin/env python3
"""The package changelogs follow CHANGELOG.md.

usage: python3 tests/changelogs_test.py

For every release in CHANGELOG.md, the Debian changelog (packaging/debian/
changelog) and the RPM's (the %changelog of packaging/rpm/wertetabelle.spec)
hold an entry for that version with the same items, in their own formats:
the same words, without Markdown's backquotes, wrapped as each format wraps;
and every copy of the version follows CMakeLists.txt (tools/version.py).
"""

import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def read(path):
    with open(os.path.join(ROOT, path)) as f:
        return f.read()


def items(lines, bullet, continued):
    """The items of one entry: each begins with `bullet`, and lines that begin with `continued` go on with it."""
    found = []
    for line in lines:
        if line.startswith(bullet):
            found.append(line[len(bullet):])
        elif line.startswith(continued) and found and line.strip():
            found[-1] += " " + line.strip()
        elif line.strip():
            found.append(line.strip())
    return [" ".join(item.replace("`", "").split()) for item in found]


def markdown_entries():
    entries = {}
    for block in re.split(r"^## ", read("CHANGELOG.md"), flags=re.M)[1:]:
        heading, _, body = block.partition("\n")
        version = re.match(r"(\d[\d.]*) \(", heading)
        if version:
            entries[version.group(1)] = items(body.split("\n"), "- ", "  ")
    return entries


def debian_entries():
    entries = {}
    for block in re.split(r"^wertetabelle \(", read("packaging/debian/changelog"), flags=re.M)[1:]:
        heading, _, body = block.partition("\n")
        version = heading.split("-")[0]
        lines = [line for line in body.split("\n") if not line.startswith(" -- ")]
        entries[version] = items(lines, "  * ", "    ")
    return entries


def rpm_entries():
    entries = {}
    changelog = read("packaging/rpm/wertetabelle.spec").split("\n%changelog\n", 1)[1]
    for block in re.split(r"^\* ", changelog, flags=re.M)[1:]:
        heading, _, body = block.partition("\n")
        version = re.search(r" - (\S+)-\d+$", heading).group(1)
        entries[version] = items(body.split("\n"), "- ", "  ")
    return entries


def main():
    expected = markdown_entries()
    failed = 0
    for name, entries in (("packaging/debian/changelog", debian_entries()),
                          ("packaging/rpm/wertetabelle.spec", rpm_entries())):
        for version, wanted in expected.items():
            if entries.get(version) != wanted:
                failed += 1
                print("FAILED: %s, %s: %r\n  CHANGELOG.md: %r" % (name, version, entries.get(version), wanted))
        print("%s: %d of %d releases as in CHANGELOG.md" % (name, len(expected) - failed, len(expected)))
    versions = subprocess.run([sys.executable, os.path.join(ROOT, "tools/version.py"), "--check"])
    failed += versions.returncode != 0
    print("%d passed, %d failed" % (2 * len(expected) + 1 - failed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
