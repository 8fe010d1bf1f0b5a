#!/usr/bin/env python3
"""Plants the classic faults in src/ one at a time and runs the quick tests on each.

usage: python3 tools/mutation_run.py [--jobs N] [--keep] [FILE ...]

Each fault is one change to one line: a relational operator replaced by each
other one, an arithmetic or logical operator swapped, a constant moved by one
or set to 0, a sign flipped, the branches of a condition swapped (the
condition negated), a statement deleted, a condition dropped. The tree is copied once per job into a scratch folder (under
TMPDIR); each copy builds its faults incrementally and runs the unit and
end-to-end tests, stopping at the first failure, bounded in time and in the
size of any file it writes; a fault that runs out of time is tried again on
its own with more time before it counts as caught. A fault that survives
those is built again with AddressSanitizer and UndefinedBehaviorSanitizer and
the assertions on, and the same tests run on that build: an overflow that
leaves the Release bytes alone shows there. Faults in stream_win32.cpp, and
those elsewhere that survive the Linux tests, are built with MinGW-w64 and
run under Wine by tests/wertetabelle_cross_test.sh.

A fault that builds and passes every test survives. Survivors listed in
tools/mutation_equivalent.tsv (file, line, changed line, reason) are ones that
no input, stream or count of writes can tell apart from the program as it is;
every other survivor is a missing test, and the run then exits with status 1.
"""

import argparse
import concurrent.futures
import csv
import os
import queue
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
EQUIVALENT = os.path.join(ROOT, "tools", "mutation_equivalent.tsv")
BUILD_SECONDS = 300
TEST_SECONDS = 40
# The cross test runs some 440 cases under Wine: about a minute alone, more
# beside the other jobs.
CROSS_TEST_SECONDS = 600
# A fault whose tests ran out of time is tried once more on its own, with
# this many times the time, before it counts as caught: under load a fault
# that survives may merely be slow.
RECHECK_PATIENCE = 2
# Any file a test writes stays below this (ulimit -f, in KiB), and a unit or
# end-to-end test's memory too (ulimit -v): a fault that loops writing into
# memory fails instead of filling the machine's.
FILE_SIZE_KIB = 512 * 1024
TEST_MEMORY_KIB = 4 * 1024 * 1024
TEST_PROGRAMS = ("unit_tests", "zero_rows_work_test", "wertetabelle_test")

# Words before which a minus sign makes no expression.
KEYWORDS = {"void", "const", "constexpr", "static_cast", "reinterpret_cast", "sizeof", "true", "false",
            "nullptr", "char", "int", "bool", "unsigned", "auto", "std"}
RELATIONS = [" == ", " != ", " < ", " <= ", " > ", " >= "]
SWAPS = [(old, new) for old in RELATIONS for new in RELATIONS if old != new] + [
    (" && ", " || "), (" || ", " && "), (" + ", " - "), (" - ", " + "),
    (" * ", " / "), (" / ", " * "), (" % ", " / "), (" += ", " -= "), (" -= ", " += "),
    ("++", "--"), ("--", "++"), (" << ", " >> "), (" >> ", " << "),
]


def code_spans(line):
    """The parts of a line outside comments, string and character literals, as (start, end)."""
    spans = []
    start = 0
    i = 0
    while i < len(line):
        c = line[i]
        if line.startswith("//", i):
            break
        if c in "\"'":
            spans.append((start, i))
            j = i + 1
            while j < len(line) and line[j] != c:
                j += 2 if line[j] == "\\" else 1
            i = j + 1
            start = i
            continue
        i += 1
    spans.append((start, min(i, len(line))))
    return spans


def in_code(line, at, size):
    return any(s <= at and at + size <= e for s, e in code_spans(line))


def mutants_of_line(line):
    """Every changed form of one line, each once."""
    stripped = line.strip()
    if not stripped or stripped.startswith(("#", "//", "*", "/*")) or "static_assert" in line:
        return []
    found = []
    for old, new in SWAPS:
        for m in re.finditer(re.escape(old), line):
            if not in_code(line, m.start(), len(old)):
                continue
            # "->", "--x" in a comment-free line: keep "--"/"++" only as operators.
            if old in ("++", "--") and (line[m.start() - 1:m.start()] in "+-" or
                                        line[m.end():m.end() + 1] in "+-=>"):
                continue
            found.append(line[:m.start()] + new + line[m.end():])
    # Logical negation dropped.
    for m in re.finditer(r"!(?!=)", line):
        if in_code(line, m.start(), 1):
            found.append(line[:m.start()] + line[m.end():])
    # Integer constants moved by one, and set to 0.
    for m in re.finditer(r"(?<![\w.])(\d+)(U|UL|ULL|LL|L)?(?![\w.])", line):
        if not in_code(line, m.start(), len(m.group(0))):
            continue
        value = int(m.group(1))
        for moved in sorted({value + 1, max(value - 1, 0), 0} - {value}):
            found.append(line[:m.start()] + str(moved) + (m.group(2) or "") + line[m.end():])
    # Signs flipped: a unary minus dropped, and one put before a name or a
    # number that follows an opening bracket, a comma, an assignment or return.
    for m in re.finditer(r"(?:^|(?<=[(,=?:])|(?<=return))\s*-(?=[\w(])", line):
        at = m.end() - 1
        if in_code(line, at, 1):
            found.append(line[:at] + line[at + 1:])
    for m in re.finditer(r"(?:(?<=\()|(?<=, )|(?<=\? )|(?<= : )|(?<== )|(?<=return ))([a-z_][\w.]*|[1-9]\d*)(?!\w|::|<)", line):
        if in_code(line, m.start(), 1) and m.group(1) not in KEYWORDS:
            found.append(line[:m.start()] + "-" + line[m.start():])
    # Branches swapped: the two sides of a conditional expression, and the
    # condition of an if (with its else) negated.
    m = re.match(r"^(.*? \? )([^?:]+?)( : )([^?:;]+?)(;|\)|,)(.*)$", line)
    if m and in_code(line, m.start(2) - 2, 1):
        found.append(m.group(1) + m.group(4) + m.group(3) + m.group(2) + m.group(5) + m.group(6))
    # Character constants moved by one.
    for m in re.finditer(r"'(\\?.)'", line):
        text = m.group(1)
        escapes = {"\\n": 10, "\\r": 13, "\\t": 9, "\\0": 0, "\\v": 11, "\\f": 12}
        if text in escapes:
            value = escapes[text]
        elif len(text) == 1:
            value = ord(text)
        else:
            continue
        for moved in (value - 1, value + 1):
            if 0 <= moved < 128:
                found.append(line[:m.start()] + "'\\x%02x'" % moved + line[m.end():])
    # A condition dropped: always true, always false.
    m = re.match(r"^(\s*(?:\} else )?(?:if|while) \()(.*)(\) \{)$", line)
    if m and m.group(2) not in ("true", "false"):
        for constant in ("true", "false", "!(%s)" % m.group(2)):
            found.append(m.group(1) + constant + m.group(3))
    # A statement deleted.
    if stripped.endswith(";") and not stripped.startswith(("return", "}", "case", "using", "namespace")) and \
            not re.match(r"^(const |constexpr |inline |static |struct |bool |int |char |std::|unsigned |__int64 )", stripped):
        found.append(re.match(r"^\s*", line).group(0) + ";")
    result = []
    for changed in found:
        if changed != line and changed not in result:
            result.append(changed)
    return result


def all_mutants(files):
    mutants = []
    for path in files:
        with open(os.path.join(ROOT, path)) as f:
            lines = f.read().split("\n")
        for number, line in enumerate(lines, 1):
            for changed in mutants_of_line(line):
                mutants.append((path, number, line, changed))
    return mutants


def run(command, cwd, seconds, env=None, memory_kib=None):
    """The command's exit status, or "timeout"; on a time-out every process it started is killed."""
    limited = "ulimit -f %d; %sexec \"$@\"" % (FILE_SIZE_KIB, "ulimit -v %d; " % memory_kib if memory_kib else "")
    process = subprocess.Popen(["bash", "-c", limited, "bash"] + command, cwd=cwd, env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL,
                               start_new_session=True)
    try:
        return process.wait(timeout=seconds)
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        process.wait()
        return "timeout"


class Copy:
    """One copy of the tree with its own builds: native, and MinGW-w64 where asked."""

    def __init__(self, scratch, index, windows):
        self.tree = os.path.join(scratch, "copy%d" % index)
        shutil.copytree(ROOT, self.tree, ignore=shutil.ignore_patterns(".git", "build*", "release", "node_modules"))
        self.native = os.path.join(self.tree, "build")
        self.sanitized = os.path.join(self.tree, "build-sanitize")
        self.windows = os.path.join(self.tree, "build-windows") if windows else None
        self.reference = os.path.join(self.tree, "reference-wertetabelle")
        # Warnings fail the build, as in CI: a fault that only draws one is not built.
        # The copy has no git to give the packages' file times (the cross test packs the build).
        # The cross test stops at its first failure: a fault that hangs the
        # program fails its first case, not every case after it.
        self.env = dict(os.environ, TMPDIR=os.path.join(self.tree, "tmp"), CXXFLAGS="-Werror",
                        SOURCE_DATE_EPOCH=os.environ.get("SOURCE_DATE_EPOCH", "0"), FAIL_FAST="1")
        os.makedirs(self.env["TMPDIR"])
        self.configure()

    def configure(self):
        # Release, but with the assertions on, so that an overflow they guard against shows.
        subprocess.run(["cmake", "-S", self.tree, "-B", self.native, "-DWERTETABELLE_BENCH=OFF",
                        "-DWERTETABELLE_STATIC=OFF", "-DCMAKE_CXX_FLAGS_RELEASE=-O2"], check=True,
                       stdout=subprocess.DEVNULL, env=self.env)
        subprocess.run(["cmake", "--build", self.native, "-j2"], check=True, stdout=subprocess.DEVNULL)
        # The cross test's Linux program, without any fault: the native
        # build holds the last fault planted in a file it builds.
        shutil.copy2(os.path.join(self.native, "wertetabelle"), self.reference)
        subprocess.run(["cmake", "-S", self.tree, "-B", self.sanitized, "-DCMAKE_BUILD_TYPE=Debug",
                        "-DWERTETABELLE_SANITIZE=ON", "-DWERTETABELLE_BENCH=OFF", "-DWERTETABELLE_STATIC=OFF"],
                       check=True, stdout=subprocess.DEVNULL, env=self.env)
        subprocess.run(["cmake", "--build", self.sanitized, "-j2"], check=True, stdout=subprocess.DEVNULL)
        if self.windows:
            subprocess.run(["cmake", "-S", self.tree, "-B", self.windows, "-DWERTETABELLE_BENCH=OFF",
                            "-DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake"], check=True,
                           stdout=subprocess.DEVNULL, env=self.env)
            subprocess.run(["cmake", "--build", self.windows, "-j2"], check=True, stdout=subprocess.DEVNULL)

    def verdict(self, path, patience=1):
        """'not built', 'caught', 'timed out' or 'survived' for the tree as it now is; the tests get
        `patience` times their usual time."""
        if not path.endswith("_win32.cpp"):
            # The sanitizers' runtime maps far more memory than it uses: no
            # memory limit there.
            for build, memory_kib in ((self.native, TEST_MEMORY_KIB), (self.sanitized, None)):
                if run(["cmake", "--build", build, "-j2", "--target", "wertetabelle", *TEST_PROGRAMS],
                       self.tree, BUILD_SECONDS) != 0:
                    return "not built"
                for name in TEST_PROGRAMS:
                    test = [os.path.join(build, "tests", name), "--gtest_fail_fast", "--gtest_brief=1"]
                    status = run(test, self.tree, TEST_SECONDS * patience, self.env, memory_kib)
                    if status != 0:
                        return "timed out" if status == "timeout" else "caught"
        # The Windows program shares every file but the POSIX side of the
        # streams: what survives here may still change the Windows bytes.
        if not self.windows or path.endswith("_posix.cpp"):
            return "survived"
        # A fault that the Windows build refuses, in any file, reaches no one.
        if run(["cmake", "--build", self.windows, "--target", "wertetabelle"], self.tree, BUILD_SECONDS) != 0:
            return "not built"
        cross_test = ["bash", "tests/wertetabelle_cross_test.sh", "windows", self.windows, self.reference]
        status = run(cross_test, self.tree, CROSS_TEST_SECONDS * patience, self.env)
        return "survived" if status == 0 else "timed out" if status == "timeout" else "caught"

    def try_mutant(self, mutant, patience=1):
        path, number, line, changed = mutant
        source = os.path.join(self.tree, path)
        with open(source) as f:
            original = f.read()
        lines = original.split("\n")
        assert lines[number - 1] == line
        lines[number - 1] = changed
        with open(source, "w") as f:
            f.write("\n".join(lines))
        try:
            return self.verdict(path, patience)
        finally:
            with open(source, "w") as f:
                f.write(original)
            # A new time stamp, so that the next build compiles it again.
            os.utime(source, None)


def read_equivalent():
    known = {}
    if os.path.exists(EQUIVALENT):
        with open(EQUIVALENT, newline="") as f:
            for row in csv.reader(f, delimiter="\t"):
                if row and not row[0].startswith("#"):
                    known[(row[0], row[1].strip(), row[2].strip())] = row[3]
    return known


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--jobs", type=int, default=max(1, (os.cpu_count() or 2) // 2))
    parser.add_argument("--keep", action="store_true", help="keep the scratch folder")
    parser.add_argument("files", nargs="*", help="files under src/ (default: all)")
    args = parser.parse_args()

    files = args.files or sorted("src/" + name for name in os.listdir(os.path.join(ROOT, "src")))
    files = [os.path.relpath(os.path.abspath(f), ROOT) if os.path.exists(f) else f for f in files]
    windows = shutil.which("x86_64-w64-mingw32-g++") is not None and (
        shutil.which("wine64") is not None or os.path.exists("/usr/lib/wine/wine64"))
    if not windows:
        # Only the Windows build compiles the Windows side of the streams.
        skipped = [f for f in files if f.endswith("_win32.cpp")]
        files = [f for f in files if f not in skipped]
        print("no MinGW-w64 or Wine here: faults are run on Linux only, none in %s" % (", ".join(skipped) or "-"),
              flush=True)
    mutants = all_mutants(files)
    print("%d faults in %d files, %d jobs" % (len(mutants), len(files), args.jobs), flush=True)

    scratch = tempfile.mkdtemp(prefix="wertetabelle-mutants-")
    started = time.time()
    copies = queue.Queue()
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        for copy in pool.map(lambda i: Copy(scratch, i, windows), range(args.jobs)):
            copies.put(copy)
        print("copies built in %.0f s" % (time.time() - started), flush=True)
        lock = threading.Lock()
        finished = [0]

        def one(mutant):
            copy = copies.get()
            try:
                verdict = copy.try_mutant(mutant)
            finally:
                copies.put(copy)
            with lock:
                finished[0] += 1
                if verdict in ("survived", "timed out"):
                    # As they come, so that a run cut short still tells them.
                    print("  %s %s:%d: %s" % (verdict, mutant[0], mutant[1], mutant[3].strip()), flush=True)
                if finished[0] % 50 == 0:
                    print("  %d of %d" % (finished[0], len(mutants)), flush=True)
            return verdict

        verdicts = list(pool.map(one, mutants))

        # The faults that timed out, once more, each alone in its copy with
        # more time, on half the jobs, so that the machine is not what slows it.
        slow = [i for i, verdict in enumerate(verdicts) if verdict == "timed out"]
        if slow:
            print("%d faults timed out; trying each again on its own" % len(slow), flush=True)

            def again(i):
                copy = copies.get()
                try:
                    return copy.try_mutant(mutants[i], RECHECK_PATIENCE)
                finally:
                    copies.put(copy)

            with concurrent.futures.ThreadPoolExecutor(max(1, args.jobs // 2)) as rechecks:
                for i, verdict in zip(slow, rechecks.map(again, slow)):
                    verdicts[i] = "caught" if verdict in ("caught", "timed out") else verdict

    known = read_equivalent()
    totals = {}
    surviving = []
    for mutant, verdict in zip(mutants, verdicts):
        path, number, line, changed = mutant
        row = totals.setdefault(path, {"planted": 0, "built": 0, "caught": 0, "equivalent": 0, "surviving": 0})
        row["planted"] += 1
        if verdict == "not built":
            continue
        row["built"] += 1
        if verdict == "caught":
            row["caught"] += 1
        elif (path, line.strip(), changed.strip()) in known:
            row["equivalent"] += 1
        else:
            row["surviving"] += 1
            surviving.append(mutant)

    print("\n%-24s %8s %6s %7s %11s %10s" % ("file", "planted", "built", "caught", "equivalent", "surviving"))
    for path in files:
        if path in totals:
            row = totals[path]
            print("%-24s %8d %6d %7d %11d %10d" % (path, row["planted"], row["built"], row["caught"],
                                                     row["equivalent"], row["surviving"]))
    print("%.0f s" % (time.time() - started))
    # Entries of the equivalent list that this run's faults no longer need.
    survivors = {(path, line.strip(), changed.strip())
                 for (path, number, line, changed), verdict in zip(mutants, verdicts) if verdict == "survived"}
    planted = {(path, line.strip(), changed.strip()) for path, number, line, changed in mutants}
    for key in sorted(known):
        if key[0] in files and key not in survivors:
            why = "caught or not built now" if key in planted else "no such fault now"
            print("STALE in %s (%s): %s\n  - %s\n  + %s" % (os.path.basename(EQUIVALENT), why, *key))
    for path, number, line, changed in surviving:
        print("SURVIVED %s:%d\n  - %s\n  + %s" % (path, number, line.strip(), changed.strip()))
    if args.keep:
        print("scratch folder:", scratch)
    else:
        shutil.rmtree(scratch, ignore_errors=True)
    sys.exit(1 if surviving else 0)


if __name__ == "__main__":
    main()
