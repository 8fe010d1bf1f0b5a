#!/usr/bin/env python3
"""Runs the Windows build under Wine beside a plain Windows writer.

usage: bench/windows.py [WINDOWS_BUILD_DIR [LINUX_BUILD_DIR]]
       (defaults: build-windows and build; needs wine64)

wertetabelle.exe writes the tables for the count 30,000,000 through a pipe
into bench/sink (from the Linux build); bench/yardstick.exe writes the same
number of bytes to its binary-mode standard output in 64 KiB fwrite calls,
through the same pipe. ROUNDS runs of each (default 7), taken in turns.
Target: the median ratio at least 0.9. Not part of CI.
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

windows = sys.argv[1] if len(sys.argv) > 1 else "build-windows"
linux = sys.argv[2] if len(sys.argv) > 2 else "build"
program = os.path.join(windows, "wertetabelle.exe")
yardstick = os.path.join(windows, "bench", "yardstick.exe")
sink = os.path.join(linux, "bench", "sink")
wine = shutil.which("wine64") or "/usr/lib/wine/wine64"
rounds = int(os.environ.get("ROUNDS", "7"))
env = dict(os.environ, WINEDEBUG="-all",
           WINEPREFIX=os.environ.get("WINEPREFIX", os.path.abspath(os.path.join(windows, "wine-prefix"))))
count = 30_000_000


def into_sink(argv, stdin):
    """Runs argv under Wine into bench/sink; returns (seconds, bytes)."""
    start = time.perf_counter()
    writer = subprocess.Popen([wine] + argv, stdin=stdin, stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, env=env)
    reader = subprocess.Popen([sink], stdin=writer.stdout, stdout=subprocess.PIPE)
    writer.stdout.close()
    report = reader.stdout.read()
    writer.wait()
    reader.wait()
    return time.perf_counter() - start, int(report.partition(b"\n")[0])


with tempfile.TemporaryDirectory(prefix="wertetabelle-bench-") as work:
    answers = os.path.join(work, "answers")
    with open(answers, "w") as f:
        f.write(f"{count}\nn\n")
    subprocess.run([wine, "wineboot", "--init"], env=env, capture_output=True)

    ours, theirs = [], []
    for _ in range(rounds):
        with open(answers, "rb") as stdin:
            took, size = into_sink([program], stdin)
        ours.append(took)
        theirs.append(into_sink([yardstick, str(size)], subprocess.DEVNULL)[0])

ratios = sorted(t / o for o, t in zip(ours, theirs))
median = statistics.median(ratios)
print(f"wertetabelle.exe, count {count:,}, {size / 1e9:.2f} GB through a pipe, {rounds} rounds")
print(f"  wertetabelle.exe  {size / statistics.median(ours) / 1e9:.2f} GB/s (median)")
print(f"  yardstick.exe     {size / statistics.median(theirs) / 1e9:.2f} GB/s (median)")
print(f"  ratio             {median:.2f}x median, {ratios[-1]:.2f}x best, {ratios[0]:.2f}x worst"
      f"   target 0.9x: {'met' if median >= 0.9 else 'NOT MET'}")
sys.exit(0 if median >= 0.9 else 1)
