#!/usr/bin/env python3
"""The guides and the packages' files follow what they copy.

usage: python3 tests/docs_test.py [PROGRAM]

The tables of builds are what tools/targets_tables.py writes from
packaging/targets, and the page's icons what tools/page_icons.py draws; the
README's Quick start shows, as a command of its own, the test command that
.ci/run runs; every package a guide tells to install, and every one that
Debian's build needs, is one that .ci/run installs, and the C libraries
beside the machine's own are those of packaging/targets; the package's
summary and description in packaging/debian/control and the RPM's build
file are CPack's; the page's hosting messages and figures in web/README.md
are its code's, and so are the facts that the guides repeat (the CMake
version, the GoogleTest packages, CI's steps and fuzzing time, the
benchmark's rounds, the end-to-end tests' wait); every link between the
guides leads to a file that is there, and to a heading of it. With PROGRAM
(the built program), the README's session is what it writes, the manual
pages' examples of reading are what it reads, and the rows where the guides
and the page say the tables wrap are where its tables do.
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

icons = subprocess.run([sys.executable, os.path.join(ROOT, "tools", "page_icons.py"), "--check"],
                       capture_output=True, text=True)
result("the page's icons are what tools/page_icons.py draws", icons.returncode == 0, icons.stdout.strip())

# What CI installs, and each package a guide names in an apt-get install.
ci_run = read(".ci/run")
installed = set(re.search(r"^packages=\((.*?)\)", ci_run, re.M | re.S).group(1).split())
multiarch = [line.split()[3] for line in read("packaging/targets").splitlines()
             if line.strip() and not line.startswith("#") and line.split()[5] == "multiarch"]
for guide in GUIDES + glob.glob("doc/*.md", root_dir=ROOT):
    text = read(guide)
    commands = re.findall(r"`apt-get install ([^`]*)`", text) + re.findall(r"^apt-get install (.*)$", text, re.M)
    for command in commands:
        named = [word for word in command.split() if not word.startswith("-")]
        libraries = sorted(word.split(":")[1] for word in named if word.startswith("libc6:"))
        if libraries:
            result("%s installs the C libraries of packaging/targets" % guide, libraries == sorted(multiarch),
                   "%s, the targets' multiarch ones are %s" % (libraries, sorted(multiarch)))
        strays = [word for word in named if word not in installed and not word.startswith("libc6:")]
        result("%s tells to install only what CI installs" % guide, not strays, "not in .ci/run: %s" % strays)

# What Debian's build of the source archive needs, CI installs too.
build_depends = re.search(r"^Build-Depends: (.*)$", read("packaging/debian/control"), re.M).group(1)
needed = [re.sub(r"-compat$", "", part.split()[0]) for part in build_depends.split(",")]
result("debian/control's Build-Depends are what CI installs", all(name in installed for name in needed),
       "not in .ci/run: %s" % [name for name in needed if name not in installed])


# The package's summary (CMakeLists.txt's) and description (CPack's).
def words(text):
    return " ".join(text.split())

install = read("packaging/install.cmake")
summary = re.search(r'set\(WERTETABELLE_SUMMARY "([^"]*)"\)', read("CMakeLists.txt")).group(1)
description = words(re.search(r'CPACK_PACKAGE_DESCRIPTION "([^"]*)"', install).group(1))
control = read("packaging/debian/control")
debian = re.search(r"^Description: (.*)\n((?: .*\n?)*)", control, re.M)
result("debian/control's summary is CPack's", debian.group(1) == summary, debian.group(1))
result("debian/control's description is CPack's", words(debian.group(2)) == description, debian.group(2))
rpm_build_file = read("packaging/rpm/wertetabelle.spec")
rpm_summary = re.search(r"^Summary: *(.*)$", rpm_build_file, re.M).group(1)
result("the RPM's summary is CPack's", rpm_summary.lower() == summary.lower(), rpm_summary)
rpm_description = words(re.search(r"^%description\n(.*?)\n%", rpm_build_file, re.M | re.S).group(1))
result("the RPM's description is CPack's", rpm_description == description, rpm_description)

# Each message of the hosting table stands in the page's code, but for the
# names and numbers that the code puts in, and what "…" leaves out.
code = "".join(read(path) for path in glob.glob("web/*.mjs", root_dir=ROOT) + ["web/host_check.js"])
code = re.sub(r"\$\{[^}]*\}", "\x00", re.sub(r"['`]\s*\+\s*['`]", "", code))
hosting = re.search(r"^\| the host \| the page says \|\n\|---\|---\|\n((?:\|.*\n)*)", read("web/README.md"), re.M)
rows = hosting.group(1).splitlines() if hosting else []
result("web/README.md has the table of hosting messages", len(rows) >= 4, "%d rows" % len(rows))
for row in rows:
    message = re.search(r'\| "(.*)" \|$', row).group(1)
    pieces = re.split(r"…|[\w/.-]+\.(?:mjs|wasm)|\d{3}", message)
    missing = [piece.strip() for piece in pieces if len(piece.strip()) > 3 and piece.strip() not in code]
    result("the page says %r" % message, not missing, "not in web/'s code: %s" % missing)


# The page's figures that web/README.md names, against the code's constants.
page_code = read("web/main.mjs") + read("web/service-worker.js.in")
page_guide = " ".join(read("web/README.md").split())
fonts = dict(re.findall(r"(\w+): (\d+)", re.search(r"const fonts = \{([^}]*)\}", page_code).group(1)))
kib = {name: int(value) for name, value in re.findall(r"const (\w+) = (\d+) << 10;", page_code)}
patience = int(re.search(r"const patience = (\d+);", page_code).group(1)) // 1000
for name, sentence in [
        ("fonts.usual", "%s px as a rule" % fonts["usual"]),
        ("fonts.largest, fonts.wideColumns", "up to %s px where %s columns still fit" % (fonts["largest"], fonts["wideColumns"])),
        ("fonts.columns", "fewer than %s columns would" % fonts["columns"]),
        ("fonts.columns, in the tests' table", "%s columns at every width" % fonts["columns"]),
        ("aheadLimit", "more than %d KiB of it waits for the terminal" % kib.get("aheadLimit", 0)),
        ("quietAfter", "more than %d KiB since it last waited" % kib.get("quietAfter", 0)),
        ("patience", "in %d seconds, the kept copy answers (and for %d seconds after" % (patience, 2 * patience))]:
    result("web/README.md gives %s as the code does" % name, sentence in page_guide, "no %r" % sentence)
piece = int(re.search(r"const pieceSize = (\d+);", page_code).group(1)) >> 10
status = re.search(r"const interruptStatus = (\d+);", page_code).group(1)
result("web/README.md gives pieceSize as the code does", "in pieces of %d KiB" % piece in page_guide,
       "no pieces of %d KiB" % piece)
result("README.md gives interruptStatus as the code does",
       "ends the program with status %s" % status in " ".join(read("README.md").split()), "no status %s" % status)
ahead = re.search(r"aheadOfTerminal = (\d+) << 10", read("web/terminal_output.mjs")).group(1)
kept = re.search(r"limit = (\d+) << 20", read("web/transcript.mjs")).group(1)
for saved_as in re.findall(r"'(ausgabe[\w-]*\.txt)'", read("web/main.mjs")):
    result("README.md names the saved file %s" % saved_as, "`%s`" % saved_as in read("README.md"), "no %s" % saved_as)
readme = " ".join(read("README.md").split())
for guide, text, sentence in [
        ("web/README.md", page_guide, "gives the terminal only %s KiB ahead" % ahead),
        ("web/README.md", page_guide, "up to %s MiB (past that its start)" % kept),
        ("README.md", readme, "(past %s MiB its start" % kept)]:
    result("%s gives %r as the code does" % (guide, sentence), sentence in text, "no %r" % sentence)


# Facts that the guides repeat, against where they are kept: the CMake
# version, the GoogleTest packages (CMakeLists.txt's message), CI's fuzzing
# time and how long an end-to-end test waits for the program.
cmake_version = re.search(r"^cmake_minimum_required\(VERSION ([0-9.]+)\)", read("CMakeLists.txt"), re.M).group(1)
gtest = re.search(r"GoogleTest \(Debian: ([\w.+-]+), Fedora: ([\w.+-]+)\)", read("CMakeLists.txt"))
patience_seconds = re.search(r"constexpr int patience_seconds = (\d+);", read("tests/program_runner.h")).group(1)
fuzz_seconds = re.search(r"\$\{FUZZ_SECONDS:=(\d+)\}", read(".ci/run")).group(1)
for path, sentence in [
        ("README.md", "CMake %s" % cmake_version), ("doc/building.md", "CMake %s" % cmake_version),
        ("README.md", "Debian: `%s`, Fedora: `%s`" % gtest.groups()),
        ("doc/building.md", "Debian: `%s`, Fedora: `%s`" % gtest.groups()),
        ("packaging/debian/control", gtest.group(1)), ("packaging/rpm/wertetabelle.spec", gtest.group(2)),
        ("CONTRIBUTING.md", "CI's %s seconds" % fuzz_seconds),
        ("CONTRIBUTING.md", "- Fuzzing the dialogue for %s seconds" % fuzz_seconds),
        ("doc/packaging.md", "Each of their waits gives up after %s seconds" % patience_seconds)]:
    result("%s says %r" % (path, sentence), sentence in " ".join(read(path).split()), "no %r" % sentence)


# CI's steps, as CONTRIBUTING.md lists them.
steps = [re.sub(r"\$\{FUZZ_SECONDS:=(\d+)\}", r"\1", step) for step in re.findall(r'^step "(.*)"$', ci_run, re.M)]
listed = re.search(r"^<!-- CI's steps: the step lines of \.ci/run -->\n((?:- .*\n)*)", read("CONTRIBUTING.md"), re.M)
listed = [line[2:] for line in listed.group(1).splitlines()] if listed else []
result("CONTRIBUTING.md lists CI's steps", listed == steps, "listed %s, .ci/run has %s" % (listed, steps))


# The benchmark's rounds, where its docstring and guide give them, and the
# block of zero rows, against the code that keeps them.
run_py = read("bench/run.py")
bench_guide = " ".join(read("bench/README.md").split())
docstring = " ".join(run_py.split('"""')[1].split())
for name, default in re.findall(r'os\.environ\.get\("(\w*ROUNDS)", "(\d+)"\)', run_py):
    for where, text in [("bench/run.py's docstring", docstring), ("bench/README.md", bench_guide)]:
        given = re.search(r"`?%s`? \(default (\d+)\)" % name, text)
        result("%s gives %s's default as %s" % (where, name, default), given and given.group(1) == default,
               given.group(0) if given else "no %s (default ...)" % name)
low_digits = int(re.search(r"constexpr std::size_t low_digits = (\d+);", read("src/zero_rows.cpp")).group(1))
rows_in_block = "{:,}".format(10 ** low_digits)
result("bench/README.md gives the block of %s rows" % rows_in_block,
       "a block of %s formatted rows" % rows_in_block in bench_guide, "no block of %s" % rows_in_block)
write_kib = int(re.search(r"char buffer\[(\d+) \* 1024\];", read("src/output.h")).group(1))
result("bench/README.md gives the output's writes of %d KiB" % write_kib,
       "goes out in whole %d KiB writes" % write_kib in bench_guide, "no whole %d KiB writes" % write_kib)


# The rows where the tables wrap, as the program writes them, where the
# manual pages, the README, the speed guide and the page name them.
if len(sys.argv) > 1:
    import math
    output = subprocess.run([sys.argv[1]], input=b"40\nn\n\n", capture_output=True, check=True).stdout.decode()
    tables = [[int(value) for value in re.findall(r"^\tZahl n = \d+ : (-?\d+)$", block, re.M)]
              for block in output.split("\n\n") if "Zahl n" in block]
    powers, factorials = tables[0], tables[1]
    wrong = next(n for n, value in enumerate(factorials) if value != math.factorial(n))
    negative = next(n for n, value in enumerate(powers) if value < 0)
    zero_powers = powers.index(0)
    zero_factorials = factorials.index(0)
    for path, sentence in [
            ("doc/wertetabelle.1.in", "From row %d on the factorials show the wrapped value" % wrong),
            ("doc/wertetabelle.1.in", "row %d of the powers shows \\%d and every later one 0" % (negative, powers[negative])),
            ("doc/wertetabelle.1.in", "from row %d on the factorials show 0" % zero_factorials),
            ("doc/wertetabelle.de.1.in", "Ab Zeile %d zeigen die Fakult" % wrong),
            ("doc/wertetabelle.de.1.in", "Zeile %d der Zweierpotenzen zeigt \\%d und jede weitere 0" % (negative, powers[negative])),
            ("doc/wertetabelle.de.1.in", "ab Zeile %d zeigen auch die Fakult" % zero_factorials),
            ("README.md", "the wrap of the powers at row %d" % negative),
            ("web/index.html", "2<sup>%d</sup> wird negativ, %d! ist falsch, und ab Zeile %d sind die Potenzen alle 0"
             % (negative, wrong, zero_powers)),
            ("bench/README.md", "from row %d of the powers and row %d of the factorials on" % (zero_powers, zero_factorials))]:
        result("%s says %r, as the program writes" % (path, sentence), sentence in " ".join(read(path).split()),
               "no %r" % sentence)


# The README's session is what the program writes for its answers, with
# each answer's echo where the program waits for it; the LIESMICH files
# say what the program is alike, and quote the farewell as it says it.
texts = dict(line.split("\t", 1) for line in read("tests/texts.txt").splitlines()
             if line and not line.startswith("#"))
texts = {name: text.replace("\\n", "\n").replace("\\t", "\t") for name, text in texts.items()}
introductions = [read(path).lstrip("\ufeff").split("\n\n")[1] for path in ["doc/LIESMICH-linux.txt", "doc/LIESMICH-windows.txt"]]
result("both LIESMICH files say what the program is in one text", introductions[0] == introductions[1], introductions)
for path in ["doc/LIESMICH-linux.txt", "doc/LIESMICH-windows.txt"]:
    result("%s quotes the farewell" % path, '"%s"' % texts["goodbye"] in read(path), "no %r" % texts["goodbye"])
if len(sys.argv) > 1:
    def written(answers):
        return subprocess.run([sys.argv[1]], input=answers.encode(), capture_output=True, check=True).stdout.decode()

    session = re.search(r"^## A session\n\n```text\n\$ [^\n]*\n(.*?)\n[ ]+<- [^\n]*\n```", read("README.md"), re.M | re.S)
    typed = written("3\nn\n\n").replace(texts["prompt"], texts["prompt"] + "3\n", 1)
    typed = typed.replace(texts["question"], texts["question"] + "n\n", 1)
    result("the README's session is what the program writes for 3 and n", session and session.group(1) == typed,
           "the program writes %r" % typed)

    # The manual pages' examples of how a count and an answer are read,
    # each as the program reads it: the input the page names, and one that
    # spells out what the page says it is.
    for english, german, given, meant in [
            (".RB ( 010 is ten)", ".RB ( 010 ist zehn)", "010\nn\n\n", "10\nn\n\n"),
            (".B 0x1A is the count 0 followed by the answer .BR x", ".B 0x1A ist die Anzahl 0, gefolgt von der Antwort .BR x",
             "0x1A\n\n", "0\nx\n\n"),
            (".B 4294967295 gives \\-1", ".B 4294967295 ergibt \\-1", "4294967295\nn\n\n", "-1\nn\n\n"),
            (".B 2147483648 gives \\-2147483648", ".B 2147483648 ergibt \\-2147483648", "2147483648\nn\n\n",
             "-2147483648\nn\n\n"),
            ('.B "5 j" writes the tables for 5 and begins the next pass at once',
             '.B "5 j" schreibt die Tabellen f\\(:ur 5 und beginnt sofort den n\\(:achsten Durchgang',
             "5 j\n1\nn\n\n", "5\nj\n1\nn\n\n"),
            (".BR \\- , a line end and .B 3 give \\-3", ".BR \\- , ein Zeilenende und .B 3 ergeben \\-3",
             "-\n3\nn\n\n", "-3\nn\n\n")]:
        for path, sentence in [("doc/wertetabelle.1.in", english), ("doc/wertetabelle.de.1.in", german)]:
            result("%s says %r" % (path, sentence), sentence in " ".join(read(path).split()), "no %r" % sentence)
        result("the program reads %r as %r" % (given, meant), written(given) == written(meant), written(given))


# GitHub's anchor for a heading: lower case, punctuation but - and _ gone,
# spaces as -.
def anchors(path):
    found = set()
    for heading in re.findall(r"^#+ (.*)$", re.sub(r"^```.*?^```", "", read(path), flags=re.M | re.S), re.M):
        found.add(re.sub(r"[^\w\- ]", "", heading.strip().lower()).replace(" ", "-"))
    return found


for guide in GUIDES + glob.glob("doc/*.md", root_dir=ROOT):
    for target, anchor in re.findall(r"\]\(([^)#]*)(?:#([^)]*))?\)", read(guide)):
        if re.match(r"[a-z]+:", target):
            continue
        path = os.path.normpath(os.path.join(os.path.dirname(guide), target)) if target else guide
        there = os.path.exists(os.path.join(ROOT, path))
        result("%s links to %s" % (guide, target or "itself"), there, "no such file")
        if there and anchor and path.endswith(".md"):
            result("%s links to %s#%s" % (guide, target, anchor), anchor in anchors(path), "no such heading")

print("%d passed, %d failed" % (passed, failed))
sys.exit(1 if failed else 0)
