#!/usr/bin/env python3
"""Runs the whole program side by side with its yardsticks and prints each
figure beside its target.

usage: bench/run.py [BUILD_DIR]   (default: build, configured as Release)

1. into /dev/null, count 30,000,000: the program against bench/baseline
   (every row formatted with std::to_chars); target at least 6x.
2. into a pipe read by cat, count 300,000,000 (14 GB): against dd
   if=/dev/zero bs=64K through the same cat for the same number of bytes;
   target: the median ratio at least 0.9.
3. the same count into a non-blocking pipe read by cat, against the same
   into a blocking one; target: the median ratio at least 0.9.
4. peak resident memory for a count of 30,000,000 and of 1; target at most
   4 MiB, and no more than 512 KiB apart.
5. start-up, a whole run with a count of 0, against /bin/true; target at most
   1.3x the time.
6. the largest count, 2147483647 (105 GB), through a pipe into bench/sink,
   against dd into the same sink; target: the median ratio at least 0.9,
   and the output ends as it should.

Environment: ROUNDS (default 5) is how many runs of each side targets 1 to
3 and 5 take, LARGEST_ROUNDS (default 5, under a minute a run) the same
for target 6. The two sides run in turns, and each ratio is taken within a
round; the pipe targets give the median ratio, the best and the worst.

A pipe's speed depends on where writer and reader run. On two CPUs the
writer's own work overlaps the reader's copy, and each waits for the
other's turn at the pipe; on a virtual machine the host's placement of the
two CPUs then swings any writer, dd too, between about 2 and 3.5 GB/s for
tens of seconds at a time, so that a round's ratio mostly shows which side
met the faster placement. On one CPU they take turns: every cycle the
writer spends counts in full, and rounds agree within a few per cent. So
by default the pipe targets run writer and reader together on the last CPU
of ours, the same for both sides; PIN=two puts them on two CPUs of their
own, and PIN=none leaves them to the scheduler.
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
rounds = int(os.environ.get("ROUNDS", "5"))
largest_rounds = int(os.environ.get("LARGEST_ROUNDS", "5"))
work = tempfile.TemporaryDirectory(prefix="wertetabelle-bench-")
cpus = sorted(os.sched_getaffinity(0))
pin = os.environ.get("PIN", "one")
if pin not in ("one", "two", "none"):
    sys.exit(f"PIN is one, two or none, not {pin}")
if pin == "two" and len(cpus) < 2:
    pin = "one"


def on_cpu(index):
    """For Popen: where the writer (0) or the reader (1) runs; see PIN above."""
    if pin == "none":
        return None
    cpu = cpus[-1 - index] if pin == "two" else cpus[-1]
    return lambda: os.sched_setaffinity(0, {cpu})


def input_file(text):
    path = os.path.join(work.name, str(abs(hash(text))))
    with open(path, "w") as f:
        f.write(text)
    return path


def run(argv, stdin_path=None):
    """Runs argv into /dev/null; returns seconds."""
    with open(stdin_path or os.devnull, "rb") as stdin:
        start = time.perf_counter()
        subprocess.run(argv, stdin=stdin, stdout=subprocess.DEVNULL, check=True)
        return time.perf_counter() - start


def through(reader, argv, stdin_path=None, nonblocking=False):
    """Runs argv with its output on a pipe into `reader`; returns (seconds, reader's output)."""
    read_end, write_end = os.pipe()
    os.set_blocking(write_end, not nonblocking)
    with open(stdin_path or os.devnull, "rb") as stdin:
        start = time.perf_counter()
        writer = subprocess.Popen(argv, stdin=stdin, stdout=write_end, stderr=subprocess.DEVNULL,
                                  preexec_fn=on_cpu(0))
        # cat's copy goes to /dev/null; bench/sink reports what it read.
        consumer = subprocess.Popen(reader, stdin=read_end, preexec_fn=on_cpu(1),
                                    stdout=subprocess.PIPE if reader == [sink] else subprocess.DEVNULL)
        os.close(write_end)
        os.close(read_end)
        report = consumer.stdout.read() if consumer.stdout else b""
        writer.wait()
        consumer.wait()
        return time.perf_counter() - start, report


def in_turns(count, first, second):
    """`count` rounds of two measures taken in turns; returns both lists."""
    a, b = [], []
    for _ in range(count):
        a.append(first())
        b.append(second())
    return a, b


def spread(ratios):
    ratios = sorted(ratios)
    return statistics.median(ratios), f"median {statistics.median(ratios):.2f}x (best {ratios[-1]:.2f}x, worst {ratios[0]:.2f}x)"


def output_size(stdin_path):
    with open(stdin_path, "rb") as stdin:
        size = 0
        child = subprocess.Popen([program], stdin=stdin, stdout=subprocess.PIPE)
        while chunk := child.stdout.read(1 << 20):
            size += len(chunk)
        child.wait()
        return size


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


def report(number, what, figure, target, met):
    print(f"{number}. {what:<44} {figure:<58} target {target:<14} {'met' if met else 'NOT MET'}", flush=True)
    return met


def dd(size):
    """dd writing `size` bytes, rounded up to whole 64 KiB blocks; and the rounding's factor."""
    blocks = -(-size // 65536)
    return ["dd", "if=/dev/zero", "bs=64K", f"count={blocks}", "status=none"], size / (blocks * 65536)


results = []
if pin == "one":
    placement = f"together on CPU {cpus[-1]}"
elif pin == "two":
    placement = f"on CPUs {cpus[-1]} and {cpus[-2]}"
else:
    placement = "placed by the scheduler"
print(f"pipe targets: writer and reader {placement}")

count = 30_000_000
tables_in = input_file(f"{count}\nn\n")
size = output_size(tables_in)
ours, theirs = in_turns(rounds, lambda: run([program], tables_in), lambda: run([baseline, str(count)]))
ratio = statistics.median(theirs) / statistics.median(ours)
results.append(report(1, f"into /dev/null, {size / 1e9:.2f} GB",
                      f"{size / statistics.median(ours) / 1e9:.1f} GB/s vs {size / statistics.median(theirs) / 1e9:.1f} GB/s: {ratio:.1f}x",
                      ">= 6x", ratio >= 6))

pipe_in = input_file("300000000\nn\n")
size = output_size(pipe_in)
limit, scale = dd(size)
ours, theirs = in_turns(rounds, lambda: through(["cat"], [program], pipe_in)[0],
                        lambda: through(["cat"], limit)[0] * scale)
median, figure = spread([t / o for o, t in zip(ours, theirs)])
results.append(report(2, f"into a pipe, {size / 1e9:.1f} GB, against dd bs=64K",
                      f"{size / statistics.median(ours) / 1e9:.2f} GB/s, {figure}", ">= 0.9x median", median >= 0.9))

nonblocking, blocking = in_turns(rounds, lambda: through(["cat"], [program], pipe_in, nonblocking=True)[0],
                                 lambda: through(["cat"], [program], pipe_in)[0])
median, figure = spread([b / n for n, b in zip(nonblocking, blocking)])
results.append(report(3, "into a non-blocking pipe, against blocking",
                      f"{size / statistics.median(nonblocking) / 1e9:.2f} GB/s, {figure}", ">= 0.9x median", median >= 0.9))

large, small = peak_rss(30_000_000), peak_rss(1)
results.append(report(4, "peak resident memory, count 30,000,000 and 1", f"{large} KiB and {small} KiB",
                      "<= 4096 KiB", large <= 4096 and abs(large - small) <= 512))

zero_in = input_file("0\nn\n")
runs = "2000"
ours, true = in_turns(rounds, lambda: float(subprocess.check_output([startup, runs, zero_in, os.path.abspath(program)])),
                      lambda: float(subprocess.check_output([startup, runs, zero_in, "/bin/true"])))
ratio = statistics.median(ours) / statistics.median(true)
results.append(report(5, "start-up, count 0, against /bin/true",
                      f"{statistics.median(ours):.0f} us vs {statistics.median(true):.0f} us: {ratio:.2f}x", "<= 1.3x", ratio <= 1.3))

largest_in = input_file("2147483647\nn\n")
expected_end = (b"\tZahl n = 2147483646 : 0\n\tZahl n = 2147483647 : 0\n"
                b"\n\nWollen Sie eine weitere Anzahl eingeben? (J)a oder (N)ein?Und tschuess ...")
ours, theirs, ends = [], [], []
for _ in range(largest_rounds):
    took, sink_report = through([sink], [program], largest_in)
    size, _, tail = sink_report.partition(b"\n")
    size = int(size)
    ends.append(tail.endswith(expected_end))
    limit, scale = dd(size)
    ours.append(took)
    theirs.append(through([sink], limit)[0] * scale)
median, figure = spread([t / o for o, t in zip(ours, theirs)])
results.append(report(6, f"largest count into a pipe, {size / 1e9:.1f} GB",
                      f"{size / statistics.median(ours) / 1e9:.2f} GB/s, {figure}, end {'right' if all(ends) else 'WRONG'}",
                      ">= 0.9x median", median >= 0.9 and all(ends)))

work.cleanup()
print("all targets met" if all(results) else "some targets not met")
sys.exit(0 if all(results) else 1)
