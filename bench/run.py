#!/usr/bin/env python3
"""Runs the whole program side by side with its yardsticks and prints the ratios.

usage: bench/run.py [BUILD_DIR]   (default: build, configured as Release)

1. into /dev/null, count 30,000,000: the program against bench/baseline
   (every row formatted with std::to_chars); target at least 6x.
2. into a pipe read by cat: against dd if=/dev/zero bs=64K through the same
   cat for the same number of bytes; target at least 0.9x.
3. peak resident memory for a count of 30,000,000 and of 1; target at most
   4 MiB, and no more than 512 KiB apart.
4. start-up, a whole run with a count of 0, against /bin/true; target at most
   1.3x the time.
5. the largest count, 2147483647, through a pipe into bench/sink, against dd
   into the same sink (LARGEST_ROUNDS times each, default 3, about a minute a
   run); target at least 0.9x, and the output ends as it should.

Each figure is the median of ROUNDS runs (default 7), interleaved with its
yardstick, since a pipe's speed varies from run to run.
"""
import os
import platform
import statistics
import subprocess
import sys
import tempfile
import time

build = sys.argv[1] if len(sys.argv) > 1 else "build"
program = os.path.join(build, "wertetabelle")
baseline = os.path.join(build, "bench", "baseline_tables")
startup = os.path.join(build, "bench", "startup")
sink = os.path.join(build, "bench", "sink")
rounds = int(os.environ.get("ROUNDS", "7"))
work = tempfile.mkdtemp(prefix="wertetabelle-bench-")


def input_file(text):
    path = os.path.join(work, str(abs(hash(text))))
    with open(path, "w") as f:
        f.write(text)
    return path


def run(argv, stdin_path=None, stdout=subprocess.DEVNULL):
    """Runs argv to its end; returns (seconds, peak RSS in KiB)."""
    with open(stdin_path or os.devnull, "rb") as stdin:
        start = time.perf_counter()
        child = subprocess.Popen(argv, stdin=stdin, stdout=stdout)
        _, _, usage = os.wait4(child.pid, 0)
        return time.perf_counter() - start, usage.ru_maxrss


def through_cat(argv, stdin_path=None):
    """Runs argv with its output piped into cat >/dev/null; returns seconds."""
    with open(stdin_path or os.devnull, "rb") as stdin:
        start = time.perf_counter()
        writer = subprocess.Popen(argv, stdin=stdin, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        reader = subprocess.Popen(["cat"], stdin=writer.stdout, stdout=subprocess.DEVNULL)
        writer.stdout.close()
        writer.wait()
        reader.wait()
        return time.perf_counter() - start


def into_sink(argv, stdin_path=None):
    """Runs argv with its output piped into bench/sink; returns (seconds, bytes, last bytes)."""
    with open(stdin_path or os.devnull, "rb") as stdin:
        start = time.perf_counter()
        writer = subprocess.Popen(argv, stdin=stdin, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        reader = subprocess.Popen([sink], stdin=writer.stdout, stdout=subprocess.PIPE)
        writer.stdout.close()
        report = reader.stdout.read()
        writer.wait()
        reader.wait()
        took = time.perf_counter() - start
    size, _, tail = report.partition(b"\n")
    return took, int(size), tail


def peak_rss(count):
    """The program's peak resident memory in KiB for `count`, read at its final wait."""
    child = subprocess.Popen([program], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    child.stdin.write(f"{count}\nn\n".encode())
    child.stdin.flush()
    tail = b""
    while not tail.endswith(b"Und tschuess ..."):
        chunk = os.read(child.stdout.fileno(), 1 << 20)
        if not chunk:
            break
        tail = (tail + chunk)[-64:]
    # The number of the read system call: /proc/PID/syscall shows it while the
    # program waits for input.
    waiting = {"x86_64": "0", "aarch64": "63"}[platform.machine()] + " 0x0 "
    while True:
        with open(f"/proc/{child.pid}/syscall") as f:
            if f.read().startswith(waiting):
                break
        time.sleep(0.001)
    with open(f"/proc/{child.pid}/status") as f:
        peak = next(int(line.split()[1]) for line in f if line.startswith("VmHWM:"))
    child.stdin.close()
    child.wait()
    return peak


def medians(first, second):
    """Medians of ROUNDS runs of two measures, taken in turns."""
    a, b = [], []
    for _ in range(rounds):
        a.append(first())
        b.append(second())
    return statistics.median(a), statistics.median(b)


def output_size(stdin_path):
    with open(stdin_path, "rb") as stdin:
        size = 0
        child = subprocess.Popen([program], stdin=stdin, stdout=subprocess.PIPE)
        while chunk := child.stdout.read(1 << 20):
            size += len(chunk)
        child.wait()
        return size


def report(number, what, figure, met):
    print(f"{number}. {what:<58} {figure:<34} {'met' if met else 'NOT MET'}")
    return met


count = 30_000_000
tables_in = input_file(f"{count}\nn\n")
size = output_size(tables_in)
blocks = size // 65536 + 1
results = []

ours, theirs = medians(lambda: run([program], tables_in)[0], lambda: run([baseline, str(count)])[0])
results.append(report(1, f"into /dev/null, {size / 1e9:.2f} GB", f"{size / ours / 1e9:.1f} GB/s vs {size / theirs / 1e9:.1f} GB/s: {theirs / ours:.1f}x", theirs / ours >= 6))

ours, limit = medians(lambda: through_cat([program], tables_in),
                      lambda: through_cat(["dd", "if=/dev/zero", "bs=64K", f"count={blocks}"]))
results.append(report(2, "into a pipe, against dd bs=64K", f"{size / ours / 1e9:.2f} GB/s vs {blocks * 65536 / limit / 1e9:.2f} GB/s: {limit * size / (blocks * 65536) / ours:.2f}x", limit * size / (blocks * 65536) / ours >= 0.9))

results.append(report(3, "peak resident memory, count 30,000,000 and 1", f"{peak_rss(count)} KiB and {peak_rss(1)} KiB", peak_rss(count) <= 4096 and abs(peak_rss(count) - peak_rss(1)) <= 512))

zero_in = input_file("0\nn\n")
runs = "2000"
ours, true = medians(lambda: float(subprocess.check_output([startup, runs, zero_in, os.path.abspath(program)])),
                     lambda: float(subprocess.check_output([startup, runs, zero_in, "/bin/true"])))
results.append(report(4, "start-up, count 0, against /bin/true", f"{ours:.0f} us vs {true:.0f} us: {ours / true:.2f}x", ours / true <= 1.3))

largest_in = input_file("2147483647\nn\n")
ours_runs, limit_runs = [], []
for _ in range(int(os.environ.get("LARGEST_ROUNDS", "3"))):
    took, size, tail = into_sink([program], largest_in)
    ours_runs.append(took)
    limit_runs.append(into_sink(["dd", "if=/dev/zero", "bs=64K", f"count={size // 65536}"])[0])
ours = statistics.median(ours_runs)
limit = statistics.median(limit_runs)
expected_end = (b"\tZahl n = 2147483646 : 0\n\tZahl n = 2147483647 : 0\n"
                b"\n\nWollen Sie eine weitere Anzahl eingeben? (J)a oder (N)ein?Und tschuess ...")
ratio = limit * size / (size // 65536 * 65536) / ours
results.append(report(5, f"largest count through a pipe, {size / 1e9:.1f} GB", f"{size / ours / 1e9:.2f} GB/s: {ratio:.2f}x, end {'right' if tail.endswith(expected_end) else 'WRONG'}", ratio >= 0.9 and tail.endswith(expected_end)))

print("all targets met" if all(results) else "some targets not met")
sys.exit(0 if all(results) else 1)
