#!/usr/bin/env python3
"""Runs the whole program side by side with its yardsticks and prints each
figure beside its target.

usage: bench/run.py [BUILD_DIR]   (default: build, configured as Release)

1. into /dev/null, count 30,000,000 (1.36 GB): the program against
   bench/baseline (every row formatted with std::to_chars); target at
   least 6x.
2. into a pipe read by cat, count 30,000,000: against dd if=/dev/zero
   bs=64K through the same cat for the same number of bytes; target: the
   median of the per-round ratios at least 0.95.
3. the same at count 300,000,000 (14.2 GB); target at least 0.95.
4. into a file on tmpfs (/dev/shm), count 30,000,000, against dd writing
   as many bytes into the same file; target at least 0.95.
5. count 300,000,000 into a non-blocking pipe read by cat, against the
   same into a blocking one; target at least 0.9.
6. peak resident memory for a count of 30,000,000 and of 1; target at most
   4 MiB, and no more than 512 KiB apart.
7. start-up, a whole run with a count of 0, against /bin/true; target at most
   1.3x the time.
8. the largest count, 2147483647 (105 GB), through a pipe into bench/sink,
   against dd into the same sink; target at least 0.9, and the output ends
   as it should.
9. the same with writer and reader together on one CPU; target at least
   0.95.
10. small tables, every row formatted one by one: 20,000 passes of count 30
   and 10,000 of count 999 into /dev/null, each pass flushed before its
   answer is read, against bench/baseline writing the same dialogue; target
   at least 1.0.
11. the program as distributions build it (Fedora's flags from
   tests/fedora-macros, with frame pointers, with and without LTO; Debian's
   from dpkg-buildflags, where it is installed), count 100,000,000 (4.7 GB)
   into /dev/null, against this build, on one CPU and placed by the
   scheduler; target at least 0.95.

Before each target the line "load N.NN" gives the one-minute load average:
figures taken on a busy machine say little.

Environment: ROUNDS (default 21) is how many runs of each side the targets
at count 30,000,000 and the start-up take, PIPE_ROUNDS (default 61) the
same for target 2 left to the scheduler, whose rounds spread the widest (a
median of 21 of them still moves by about 4 per cent from run to run),
LONG_ROUNDS (default 7) the same for the 14.2 GB targets, LARGEST_ROUNDS (default 5) for the largest count,
whose runs take about two minutes each left to the scheduler and half a
minute on one CPU. The two sides run in turns, and each ratio is taken
within a round: every target that compares two sides prints the median of
its per-round ratios, the lowest and the highest.

PIN says where writer and reader of the pipe targets 2, 3, 5 and 8 run.
By default (none) the scheduler places them, as a shell does for
`wertetabelle | gzip`: that is how users run the program. PIN=one puts
both on the last CPU of ours (then target 8 is the one-CPU target and 9
is left out), PIN=two on two CPUs of their own. Left to the scheduler, a
round's speed swings with where the two land, for any writer, dd too,
which is why these targets take many rounds and the median.
"""
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# Set by setup() from the command line and the environment.
build = program = baseline = startup = sink = None
rounds = pipe_rounds = long_rounds = largest_rounds = 0
work = None
cpus = []
pin = "none"


def texts():
    """The program's texts, from tests/texts.txt (printf formats), and its row's parts, from src/rows.h."""
    with open(os.path.join(SOURCE, "tests", "texts.txt")) as f:
        found = dict(line.rstrip("\n").split("\t", 1) for line in f if line.strip() and not line.startswith("#"))
    with open(os.path.join(SOURCE, "src", "rows.h")) as f:
        rows_h = f.read()
    for part in ("row_start", "row_separator"):
        found[part] = re.search(part + r' = "([^"]*)"', rows_h).group(1)
    return {name: text.replace("\\n", "\n").replace("\\t", "\t").encode() for name, text in found.items()}


TEXTS = texts()
QUESTION, GOODBYE = TEXTS["question"], TEXTS["goodbye"]


def row(index, value):
    return TEXTS["row_start"] + str(index).encode() + TEXTS["row_separator"] + str(value).encode() + b"\n"


def setup(argv):
    global build, program, baseline, startup, sink, rounds, pipe_rounds, long_rounds, largest_rounds, work, cpus, pin
    build = argv[1] if len(argv) > 1 else "build"
    program = os.path.join(build, "wertetabelle")
    baseline = os.path.join(build, "bench", "baseline_tables")
    startup = os.path.join(build, "bench", "startup")
    sink = os.path.join(build, "bench", "sink")
    rounds = int(os.environ.get("ROUNDS", "21"))
    pipe_rounds = int(os.environ.get("PIPE_ROUNDS", "61"))
    long_rounds = int(os.environ.get("LONG_ROUNDS", "7"))
    largest_rounds = int(os.environ.get("LARGEST_ROUNDS", "5"))
    work = tempfile.TemporaryDirectory(prefix="wertetabelle-bench-")
    cpus = sorted(os.sched_getaffinity(0))
    pin = os.environ.get("PIN", "none")
    if pin not in ("one", "two", "none"):
        sys.exit(f"PIN is one, two or none, not {pin}")
    if pin == "two" and len(cpus) < 2:
        pin = "one"


def on_cpu(index, placement):
    """For Popen: where the writer (0) or the reader (1) runs; see PIN above."""
    if placement == "none":
        return None
    cpu = cpus[-1 - index] if placement == "two" else cpus[-1]
    return lambda: os.sched_setaffinity(0, {cpu})


def input_file(text):
    path = os.path.join(work.name, str(abs(hash(text))))
    with open(path, "w") as f:
        f.write(text)
    return path


def run(argv, stdin_path=None, placement="none"):
    """Runs argv into /dev/null (on the last CPU of ours with placement "one"); returns seconds."""
    with open(stdin_path or os.devnull, "rb") as stdin:
        start = time.perf_counter()
        subprocess.run(argv, stdin=stdin, stdout=subprocess.DEVNULL, check=True, preexec_fn=on_cpu(0, placement))
        return time.perf_counter() - start


def through(reader, argv, stdin_path=None, nonblocking=False, placement=None):
    """Runs argv with its output on a pipe into `reader`; returns (seconds, reader's output)."""
    placement = placement or pin
    read_end, write_end = os.pipe()
    os.set_blocking(write_end, not nonblocking)
    with open(stdin_path or os.devnull, "rb") as stdin:
        start = time.perf_counter()
        writer = subprocess.Popen(argv, stdin=stdin, stdout=write_end, stderr=subprocess.DEVNULL,
                                  preexec_fn=on_cpu(0, placement))
        # cat's copy goes to /dev/null; bench/sink reports what it read.
        consumer = subprocess.Popen(reader, stdin=read_end, preexec_fn=on_cpu(1, placement),
                                    stdout=subprocess.PIPE if reader == [sink] else subprocess.DEVNULL)
        os.close(write_end)
        os.close(read_end)
        report = consumer.stdout.read() if consumer.stdout else b""
        writer.wait()
        consumer.wait()
        return time.perf_counter() - start, report


def in_turns(count, first, second):
    """`count` rounds of two measures taken in turns, each side first in every other
    round, so that going first or second favours neither; returns both lists."""
    a, b = [], []
    for round_number in range(count):
        if round_number % 2:
            b.append(second())
            a.append(first())
        else:
            a.append(first())
            b.append(second())
    return a, b


def spread(ratios):
    ratios = sorted(ratios)
    median = statistics.median(ratios)
    return median, f"median {median:.2f}x (lowest {ratios[0]:.2f}x, highest {ratios[-1]:.2f}x)"


def into_file(argv, path, stdin_path=None):
    """Runs argv with its output into a new file at `path`; returns seconds."""
    with open(stdin_path or os.devnull, "rb") as stdin, open(path, "wb") as out:
        start = time.perf_counter()
        subprocess.run(argv, stdin=stdin, stdout=out, check=True)
        return time.perf_counter() - start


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
    while not tail.endswith(GOODBYE):
        chunk = os.read(child.stdout.fileno(), 1 << 20)
        if not chunk:
            break
        tail = (tail + chunk)[-64:]
    # Waiting for input: asleep in a call on standard input, whose first
    # argument /proc/PID/syscall shows after the call's number.
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline:
        with open(f"/proc/{child.pid}/syscall") as f:
            call = f.read()
        with open(f"/proc/{child.pid}/stat") as f:
            asleep = f.read().rpartition(") ")[2].startswith("S")
        if asleep and call.split()[1:2] == ["0x0"]:
            break
        time.sleep(0.001)
    with open(f"/proc/{child.pid}/status") as f:
        peak = next(int(line.split()[1]) for line in f if line.startswith("VmHWM:"))
    child.stdin.close()
    child.wait()
    return peak


def print_load():
    """Before each target: the one-minute load average, as the target's figures should be read."""
    print(f"load {os.getloadavg()[0]:.2f}", flush=True)


def report(number, what, figure, target, met):
    print(f"{number}. {what:<44} {figure:<64} target {target:<15} {'met' if met else 'NOT MET'}", flush=True)
    return met


def dd(size):
    """dd writing `size` bytes, rounded up to whole 64 KiB blocks; and the rounding's factor."""
    blocks = -(-size // 65536)
    return ["dd", "if=/dev/zero", "bs=64K", f"count={blocks}", "status=none"], size / (blocks * 65536)


def against_dd(number, what, stdin_path, count_of_rounds, target):
    """The program into a pipe beside dd through the same pipe and reader: its report and the size."""
    size = output_size(stdin_path)
    limit, scale = dd(size)
    ours, theirs = in_turns(count_of_rounds, lambda: through(["cat"], [program], stdin_path)[0],
                            lambda: through(["cat"], limit)[0] * scale)
    median, figure = spread([t / o for o, t in zip(ours, theirs)])
    return report(number, f"{what}, {size / 1e9:.2f} GB, against dd bs=64K",
                  f"{size / statistics.median(ours) / 1e9:.2f} GB/s, {figure}", f">= {target}x median",
                  median >= target), size


LARGEST_END = row(2147483646, 0) + row(2147483647, 0) + QUESTION + GOODBYE


def largest(number, placement, target):
    """The largest count into a pipe beside dd, checked by its size and its end."""
    largest_in = input_file("2147483647\nn\n")
    ours, theirs, ends = [], [], []
    for _ in range(largest_rounds):
        took, sink_report = through([sink], [program], largest_in, placement=placement)
        size, _, tail = sink_report.partition(b"\n")
        size = int(size)
        ends.append(tail.endswith(LARGEST_END))
        limit, scale = dd(size)
        ours.append(took)
        theirs.append(through([sink], limit, placement=placement)[0] * scale)
    median, figure = spread([t / o for o, t in zip(ours, theirs)])
    where = "" if placement == pin else ", one CPU"
    return report(number, f"largest count into a pipe{where}, {size / 1e9:.1f} GB",
                  f"{size / statistics.median(ours) / 1e9:.2f} GB/s, {figure}, end {'right' if all(ends) else 'WRONG'}",
                  f">= {target}x median", median >= target and all(ends))


def small_tables(number, count, passes):
    """`passes` passes of `count` beside the baseline writing the same dialogue."""
    print_load()
    dialogue = input_file(f"{count}\nj\n" * (passes - 1) + f"{count}\nn\n")
    ours, theirs = in_turns(rounds, lambda: run([program], dialogue), lambda: run([baseline, str(count), str(passes)]))
    median, figure = spread([t / o for o, t in zip(ours, theirs)])
    return report(number, f"{passes} passes of count {count}, against to_chars",
                  f"{statistics.median(ours) * 1e3:.1f} ms, {figure}", ">= 1.0x median", median >= 1.0)


def flags_of(macro):
    """A macro's value in tests/fedora-macros."""
    with open(os.path.join(SOURCE, "tests", "fedora-macros")) as f:
        return next(line.split(None, 1)[1].strip() for line in f if line.startswith(macro + " "))


def distribution_builds():
    """(name, program) for each distribution's build of this source, made in the work folder."""
    frame_pointers = " -fno-omit-frame-pointer -mno-omit-leaf-frame-pointer"
    fedora = flags_of("%optflags") + frame_pointers
    fedora_ld = flags_of("%build_ldflags")
    no_lto = fedora.replace("-flto=auto ", "").replace("-ffat-lto-objects ", "")
    # As Fedora's %cmake sets them: no build type, Release's flags only -DNDEBUG.
    fedora_args = ["-DCMAKE_CXX_FLAGS_RELEASE=-DNDEBUG"]
    variants = [("Fedora, frame pointers, LTO", {"CXXFLAGS": fedora, "LDFLAGS": fedora_ld + " -flto=auto"}, fedora_args),
                ("Fedora, frame pointers, no LTO", {"CXXFLAGS": no_lto, "LDFLAGS": fedora_ld}, fedora_args)]
    try:
        debian = subprocess.run(["dpkg-buildflags", "--export=sh"], env=dict(os.environ, DEB_BUILD_MAINT_OPTIONS="hardening=+all"),
                                capture_output=True, text=True, check=True).stdout
        env = {}
        for line in debian.splitlines():
            name, _, value = line.removeprefix("export ").partition("=")
            env[name] = value.strip('"')
        variants.append(("Debian", env, ["-DCMAKE_BUILD_TYPE=None", "-DWERTETABELLE_HARDENING=OFF"]))
    except (OSError, subprocess.CalledProcessError):
        print("no dpkg-buildflags here: Debian's build is left out")
    builds = []
    for name, flags, args in variants:
        folder = os.path.join(work.name, "build-" + name.split(",")[0].lower() + str(len(builds)))
        env = {k: v for k, v in os.environ.items() if k not in ("CFLAGS", "CXXFLAGS", "CPPFLAGS", "LDFLAGS")}
        env.update(flags)
        subprocess.run(["cmake", "-S", SOURCE, "-B", folder, "-DBUILD_TESTING=OFF", "-DWERTETABELLE_BENCH=OFF",
                        "-DWERTETABELLE_STATIC=OFF", *args], env=env, check=True, stdout=subprocess.DEVNULL)
        subprocess.run(["cmake", "--build", folder, "-j"], env=env, check=True, stdout=subprocess.DEVNULL)
        builds.append((name, os.path.join(folder, "wertetabelle")))
    return builds


def as_distributions_build(number):
    # Runs of a few tenths of a second: at 30,000,000 a run left to the
    # scheduler is so short that where it starts decides it.
    tables_in = input_file("100000000\nn\n")
    results = []
    for name, built in distribution_builds():
        for placement in ("one", "none"):
            print_load()
            ours, theirs = in_turns(rounds, lambda: run([program], tables_in, placement),
                                    lambda: run([built], tables_in, placement))
            median, figure = spread([o / t for o, t in zip(ours, theirs)])
            where = "one CPU" if placement == "one" else "unpinned"
            results.append(report(number, f"{name}, {where}", f"{figure} of this build's speed",
                                  ">= 0.95x median", median >= 0.95))
    return results


def main():
    setup(sys.argv)
    results = []
    placements = {"one": f"together on CPU {cpus[-1]}", "two": f"on CPUs {cpus[-1]} and {cpus[-2]}",
                  "none": "placed by the scheduler"}
    print(f"pipe targets: writer and reader {placements[pin]}")

    print_load()
    count = 30_000_000
    tables_in = input_file(f"{count}\nn\n")
    size = output_size(tables_in)
    ours, theirs = in_turns(rounds, lambda: run([program], tables_in), lambda: run([baseline, str(count)]))
    ratio = statistics.median(theirs) / statistics.median(ours)
    results.append(report(1, f"into /dev/null, {size / 1e9:.2f} GB",
                          f"{size / statistics.median(ours) / 1e9:.1f} GB/s vs {size / statistics.median(theirs) / 1e9:.1f} GB/s: {ratio:.1f}x",
                          ">= 6x", ratio >= 6))

    print_load()
    results.append(against_dd(2, "into a pipe", tables_in, pipe_rounds if pin == "none" else rounds, 0.95)[0])
    print_load()
    pipe_in = input_file("300000000\nn\n")
    met, size = against_dd(3, "into a pipe", pipe_in, long_rounds, 0.95)
    results.append(met)

    print_load()
    shm = "/dev/shm" if os.path.isdir("/dev/shm") else work.name
    target_file = os.path.join(tempfile.mkdtemp(prefix="wertetabelle-bench-", dir=shm), "tables")
    file_size = output_size(tables_in)
    limit, scale = dd(file_size)
    ours, theirs = in_turns(rounds, lambda: into_file([program], target_file, tables_in),
                            lambda: into_file(limit, target_file) * scale)
    os.remove(target_file)
    os.rmdir(os.path.dirname(target_file))
    median, figure = spread([t / o for o, t in zip(ours, theirs)])
    results.append(report(4, f"into a file on {shm}, {file_size / 1e9:.2f} GB, against dd",
                          f"{file_size / statistics.median(ours) / 1e9:.2f} GB/s, {figure}", ">= 0.95x median",
                          median >= 0.95))

    print_load()
    nonblocking, blocking = in_turns(long_rounds, lambda: through(["cat"], [program], pipe_in, nonblocking=True)[0],
                                     lambda: through(["cat"], [program], pipe_in)[0])
    median, figure = spread([b / n for n, b in zip(nonblocking, blocking)])
    results.append(report(5, "into a non-blocking pipe, against blocking",
                          f"{size / statistics.median(nonblocking) / 1e9:.2f} GB/s, {figure}", ">= 0.9x median",
                          median >= 0.9))

    print_load()
    large, small = peak_rss(30_000_000), peak_rss(1)
    results.append(report(6, "peak resident memory, count 30,000,000 and 1", f"{large} KiB and {small} KiB",
                          "<= 4096 KiB", large <= 4096 and abs(large - small) <= 512))

    print_load()
    zero_in = input_file("0\nn\n")
    runs = "2000"
    ours, true = in_turns(rounds,
                          lambda: float(subprocess.check_output([startup, runs, zero_in, os.path.abspath(program)])),
                          lambda: float(subprocess.check_output([startup, runs, zero_in, "/bin/true"])))
    ratio = statistics.median(ours) / statistics.median(true)
    results.append(report(7, "start-up, count 0, against /bin/true",
                          f"{statistics.median(ours):.0f} us vs {statistics.median(true):.0f} us: {ratio:.2f}x",
                          "<= 1.3x", ratio <= 1.3))

    print_load()
    results.append(largest(8, pin, 0.95 if pin == "one" else 0.9))
    if pin != "one":
        print_load()
        results.append(largest(9, "one", 0.95))

    results.append(small_tables(10, 30, 20000))
    results.append(small_tables(10, 999, 10000))
    results += as_distributions_build(11)

    work.cleanup()
    print("all targets met" if all(results) else "some targets not met")
    return 0 if all(results) else 1


if __name__ == "__main__":
    sys.exit(main())
