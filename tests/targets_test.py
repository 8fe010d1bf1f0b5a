#!/usr/bin/env python3
"""packaging/targets is the one list of builds: each toolchain file it names
says the same about its build (compiler, package architecture, archive,
emulator), every toolchain file in cmake/ is in it, and every build says
what it is for. The tables of builds in the guides are written from the list
(tools/targets_tables.py), which tests/docs_test.py checks."""

import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def read(path):
    with open(os.path.join(ROOT, path)) as f:
        return f.read()


targets = []
for line in read("packaging/targets").splitlines():
    if line.strip() and not line.startswith("#"):
        name, toolchain, compiler, deb, archive, libc, *runs = line.split()
        targets.append(dict(name=name, toolchain=toolchain, compiler=compiler, deb=deb, archive=archive,
                            libc=libc, runs=" ".join(runs), described=False))
    elif line.startswith("#   for: ") and targets:
        targets[-1]["described"] = bool(line[len("#   for: "):].strip())
for t in targets:
    check(t["described"], "packaging/targets: %s has no for: line under it" % t["name"])
names = [t["name"] for t in targets]
check(len(set(names)) == len(names), "a name comes twice in packaging/targets")


def setting(text, name):
    match = re.search(r"^set\(%s (\S+)\)" % name, text, re.M)
    return match.group(1) if match else None


shared = {"debian-cross.cmake", "hardening.cmake", "mingw-w64.cmake"}
toolchain_files = {f[:-len(".cmake")] for f in os.listdir(os.path.join(ROOT, "cmake"))
                   if f.endswith(".cmake") and f not in shared}
listed = {t["toolchain"] for t in targets if t["toolchain"] != "-"}
check(toolchain_files == listed, "toolchain files not in packaging/targets: %s; listed without a file: %s"
      % (sorted(toolchain_files - listed), sorted(listed - toolchain_files)))

for t in targets:
    if t["toolchain"] == "-":
        continue
    text = read("cmake/%s.cmake" % t["toolchain"])
    where = "cmake/%s.cmake" % t["toolchain"]
    if "debian-cross.cmake" in text:
        check(setting(text, "cross_triple") + "-g++" == t["compiler"], "%s: another compiler than %s" % (where, t["compiler"]))
        check(setting(text, "CPACK_DEBIAN_PACKAGE_ARCHITECTURE") == (None if t["deb"] == "-" else t["deb"]),
              "%s: another package architecture than %s" % (where, t["deb"]))
        processor = setting(text, "WERTETABELLE_ARCHIVE_PROCESSOR") or setting(text, "CMAKE_SYSTEM_PROCESSOR")
        check("linux-" + processor == t["archive"],
              "%s: another archive than %s" % (where, t["archive"]))
        check(setting(text, "cross_emulator") == t["runs"].split()[0], "%s: another emulator than %s" % (where, t["runs"]))
    elif "mingw-w64.cmake" in text:
        check(setting(text, "mingw_triple") + "-g++" == t["compiler"], "%s: another compiler than %s" % (where, t["compiler"]))
        check("windows-" + setting(text, "CMAKE_SYSTEM_PROCESSOR") == t["archive"], "%s: another zip than %s" % (where, t["archive"]))
    else:
        check(setting(text, "CMAKE_CXX_COMPILER") == t["compiler"], "%s: another compiler than %s" % (where, t["compiler"]))

for failure in failures:
    print("FAILED:", failure)
print("%d targets, %d failures" % (len(targets), len(failures)))
sys.exit(1 if failures else 0)
