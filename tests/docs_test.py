#!/usr/bin/env python3
"""The guides follow what they copy.

usage: python3 tests/docs_test.py

The tables of builds are what tools/targets_tables.py writes from
packaging/targets; the README's Quick start shows, as a command of its own,
the test command that .ci/run runs; every link between the guides leads to
a file that is there.
"""

import glob
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
GUIDES = ["README.md", "CONTRIBUTING.md", "CHANGELOG.md", "bench/README.md", "web/README.md"]
passed = 0
failed = 0


def result(name, ok, detail=""):
    global passed, failed
    if ok:
        passed += 1
    else:
        failed += 1
        print("FAILED: %s: %s" % (name, detail))


def read(path):
    with open(os.path.join(ROOT, path)) as f:
        return f.read()


tables = subprocess.run([sys.executable, os.path.join(ROOT, "tools", "targets_tables.py"), "--check"],
                        capture_output=True, text=True)
result("the tables of builds follow packaging/targets", tables.returncode == 0, tables.stdout.strip())

ci = re.search(r"^test_command='(.*)'$", read(".ci/run"), re.M)
quick_start = re.search(r"^## Quick start\n(.*?)^## ", read("README.md"), re.M | re.S)
commands = re.findall(r"^```sh\n(.*?)\n```", quick_start.group(1) if quick_start else "", re.M | re.S)
result("the README's Quick start shows .ci/run's test command", ci is not None and ci.group(1) in commands,
       "%r not among %r" % (ci and ci.group(1), commands))

for guide in GUIDES + glob.glob("doc/*.md", root_dir=ROOT):
    for target in re.findall(r"\]\(([^)#]+)(?:#[^)]*)?\)", read(guide)):
        if re.match(r"[a-z]+:", target):
            continue
        path = os.path.normpath(os.path.join(os.path.dirname(guide), target))
        result("%s links to %s" % (guide, target), os.path.exists(os.path.join(ROOT, path)), "no such file")

print("%d passed, %d failed" % (passed, failed))
sys.exit(1 if failed else 0)
