#!/usr/bin/env python3
"""Plants faults in the built page one at a time and runs the page's tests on
each: every fault must make a test fail.

usage: python3 tools/page_faults.py [--jobs N] [--site DIR] [NAME ...]

The faults are the rows of tools/page_faults.tsv: the site's file, a text
that stands in it once, what it becomes, the test files to run (or "all"; "-" for
a fault that no input tells apart from the page as it is) and what the fault
breaks. Each job copies the site (default build-wasm/web)
once, plants its fault in the copy, runs `node --test` on it with SITE set to
the copy and waits of 10 s, and stops at the first failing test: the fault
is caught. A fault that leaves every test passing survives, and the run
exits with status 1. NAME picks rows by a part of their description."""

import argparse
import concurrent.futures
import csv
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FAULTS = os.path.join(ROOT, "tools", "page_faults.tsv")
TESTS = os.path.join(ROOT, "web", "tests")
RUN_SECONDS = 600


def unescape(text):
    """\\n is a line feed and \\\\ a backslash; every other backslash stands."""
    return re.sub(r"\\([n\\])", lambda match: "\n" if match[1] == "n" else "\\", text)


def read_faults():
    with open(FAULTS, newline="", encoding="utf-8") as table:
        rows = [row for row in csv.reader(table, delimiter="\t", quoting=csv.QUOTE_NONE)
                if row and not row[0].startswith("#")]
    faults = [dict(zip(("file", "before", "after", "tests", "what"), row)) for row in rows]
    for fault in faults:
        fault["before"], fault["after"] = unescape(fault["before"]), unescape(fault["after"])
    return faults


def test_files(fault):
    if fault["tests"] == "all":
        names = sorted(name for name in os.listdir(TESTS)
                       if name.endswith(".test.mjs") and name != "web_target.test.mjs")
    else:
        names = fault["tests"].split()
    return [os.path.join(TESTS, name) for name in names]


def built(site, name):
    """The site's name of a file that the build names by its content
    (main.mjs: main.0123456789ab.mjs)."""
    folder, file = os.path.split(name)
    stem, extension = os.path.splitext(file)
    pattern = re.compile(re.escape(stem) + r"\.[0-9a-f]{12}" + re.escape(extension) + "$")
    found = [other for other in os.listdir(os.path.join(site, folder)) if pattern.match(other)]
    return os.path.join(site, folder, found[0] if found else file)


def verdict(fault, site):
    """Whether a test failed with the fault planted in `site`, and which;
    "same" for a fault that the table says no input tells apart."""
    path = built(site, fault["file"])
    with open(path, encoding="utf-8") as file:
        original = file.read()
    if original.count(fault["before"]) != 1:
        return None, f'"{fault["before"]}" is not in {fault["file"]} once'
    if fault["tests"] == "-":
        return "same", None
    with open(path, "w", encoding="utf-8") as file:
        file.write(original.replace(fault["before"], fault["after"]))
    try:
        # The browsers' profiles go to a folder of the run's, and with it
        # even where a run is stopped before it closes them.
        env = dict(os.environ, SITE=site, WAIT_MS="10000", TMPDIR=os.path.join(site + "-tmp"))
        os.makedirs(env["TMPDIR"], exist_ok=True)
        process = subprocess.Popen(["node", "--test", "--test-reporter=tap", *test_files(fault)], cwd=ROOT, env=env,
                                   stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, start_new_session=True)
        timer = threading.Timer(RUN_SECONDS, lambda: os.killpg(process.pid, signal.SIGKILL))
        timer.start()
        failed = None
        for line in process.stdout:
            if line.lstrip().startswith("not ok") and "subtestsFailed" not in line:
                failed = line.strip().split(" - ", 1)[-1]
                break
        timer.cancel()
        try:
            os.killpg(process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        process.wait()
        # Puppeteer starts each browser in a process group of its own: what
        # is left of them is found by the folder their profiles are in.
        subprocess.run(["pkill", "-KILL", "-f", env["TMPDIR"]], check=False)
        shutil.rmtree(env["TMPDIR"], ignore_errors=True)
        if failed is None and process.returncode not in (0, -signal.SIGKILL):
            failed = f"status {process.returncode}"
        return failed is not None, failed
    finally:
        with open(path, "w", encoding="utf-8") as file:
            file.write(original)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--jobs", type=int, default=3)
    parser.add_argument("--site", default=os.path.join(ROOT, "build-wasm", "web"))
    parser.add_argument("names", nargs="*")
    args = parser.parse_args()
    faults = [fault for fault in read_faults() if not args.names or any(name in fault["what"] for name in args.names)]
    scratch = tempfile.mkdtemp(prefix="wertetabelle-page-faults-")
    sites = [os.path.join(scratch, str(job)) for job in range(args.jobs)]
    for site in sites:
        shutil.copytree(args.site, site)
    free = list(sites)
    lock = threading.Lock()

    def one(fault):
        with lock:
            site = free.pop()
        try:
            start = time.monotonic()
            caught, why = verdict(fault, site)
            return fault, caught, why, time.monotonic() - start
        finally:
            with lock:
                free.append(site)

    surviving = 0
    try:
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            for fault, caught, why, seconds in pool.map(one, faults):
                word = {True: "caught", False: "SURVIVED", None: "NOT PLANTED", "same": "equivalent"}[caught]
                surviving += caught in (False, None)
                print(f"{word:11} {fault['file']}: {fault['what']} ({seconds:.0f} s){': ' + why if why else ''}",
                      flush=True)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    same = sum(fault["tests"] == "-" for fault in faults)
    print(f"{len(faults)} faults, {len(faults) - surviving - same} caught, {same} equivalent, {surviving} not")
    return 1 if surviving else 0


if __name__ == "__main__":
    sys.exit(main())
