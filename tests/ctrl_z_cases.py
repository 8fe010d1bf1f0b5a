#!/usr/bin/env python3
"""Writes the cross test's Ctrl+Z cases for Windows, each with what it must give.

usage: tests/ctrl_z_cases.py LINUX_PROGRAM FOLDER

A text-mode read ends the input at a Ctrl+Z, however much the file holds
after it, and hands out CR LF as a line feed. So a dialogue on such a file
is the Linux program's dialogue on the file's bytes up to the first Ctrl+Z
with CR LF made LF, and the next reader of the same open file must start
at the file's byte where the dialogue stopped consuming: at the Ctrl+Z
where the dialogue read to the end of its input, after the last byte used
otherwise. For each case NAME the folder gets NAME.in (the file),
NAME.out (the output, with CR LF line ends) and NAME.rest (the next
reader's bytes).

The cases put a Ctrl+Z at every offset around the edges of the program's
4,096-byte reads (the first read, the middle of one, a read's last and
first byte, one byte more for a CR's line feed), after LF and after CR LF,
met by each read of the dialogue (the count, the answer, the skip, the
final wait), alone as the file's last byte, and in random files.
"""

import os
import random
import subprocess
import sys

READ_SIZE = 4096
CTRL_Z = b"\x1a"


def text_mode(raw):
    """What text-mode reads hand out, and the file offset after each handed-out byte."""
    handed = bytearray()
    offsets = []
    at = 0
    while at < len(raw) and raw[at:at + 1] != CTRL_Z:
        if raw[at:at + 2] == b"\r\n":
            at += 2
            handed += b"\n"
        else:
            handed += raw[at:at + 1]
            at += 1
        offsets.append(at)
    return bytes(handed), offsets


def expectation(linux, raw, scratch):
    """The output and the next reader's bytes that the file `raw` must give."""
    handed, offsets = text_mode(raw)
    with open(scratch, "wb") as f:
        f.write(handed)
    with open(scratch, "rb") as f:
        run = subprocess.run(["sh", "-c", '"$0" > "$1"; cat', linux, scratch + ".out"], stdin=f,
                             stdout=subprocess.PIPE, check=True)
    with open(scratch + ".out", "rb") as f:
        output = f.read().replace(b"\n", b"\r\n")
    used = len(handed) - len(run.stdout)
    # Where the dialogue read to its input's end, that end is the Ctrl+Z (or
    # the file's end); else the byte after the last one it used.
    start = offsets[used - 1] if used > 0 else 0
    if used == len(handed):
        start = raw.find(CTRL_Z) if CTRL_Z in raw else len(raw)
    return output, raw[start:]


def crlf(text):
    return text.replace(b"\n", b"\r\n")


def cases():
    """(name, file bytes) for every case."""
    found = []
    for style, ends in (("lf", lambda t: t), ("crlf", crlf)):
        # A Ctrl+Z in the first read, after each byte of a short dialogue.
        whole = ends(b"1\nn\n\n")
        for cut in range(len(whole) + 1):
            found.append(("%s-first-read-%d" % (style, cut), whole[:cut] + CTRL_Z + ends(b"rest\n")))
        # Around the edges of the second and third reads, met by each read of
        # the dialogue: blanks before the answer bring the Ctrl+Z there.
        endings = {
            "final-wait": (b"1\n", b"n\n", b"rest\n"),
            "skip": (b"1\n", b"n", b"rest\n"),
            "count": (b"3\n", b"j\n", b"next\n"),
            "answer": (b"2\n", b"", b"x\n"),
            "last-byte": (b"1\n", b"n\n", b""),
        }
        for edge in (READ_SIZE, 2 * READ_SIZE):
            for offset in range(edge - 3, edge + 4):
                for met, (count, answer, rest) in endings.items():
                    head, tail = ends(count), ends(answer)
                    blanks = offset - len(head) - len(tail)
                    found.append(("%s-%s-at-%d" % (style, met, offset),
                                  head + b" " * blanks + tail + CTRL_Z + ends(rest)))
    # Random files: counts, replies, blanks, line ends of both kinds, lone
    # CRs and Ctrl+Zs, some long enough to span several reads.
    pieces = [b"1", b"3", b"40", b"j", b"J", b"n", b"N", b"x", b" ", b"\n", b"\r\n", b"\r", CTRL_Z, b"rest"]
    chance = random.Random(20261226)
    for number in range(120):
        parts = [chance.choice(pieces) for _ in range(chance.randint(1, 24))]
        if chance.random() < 0.4:
            parts.insert(chance.randint(0, len(parts)), b" " * chance.randint(READ_SIZE - 40, 2 * READ_SIZE + 40))
        parts.insert(chance.randint(0, len(parts)), CTRL_Z)
        found.append(("random-%d" % number, b"".join(parts)))
    return found


def main():
    linux, folder = sys.argv[1], sys.argv[2]
    scratch = os.path.join(folder, "scratch")
    for name, raw in cases():
        output, rest = expectation(linux, raw, scratch)
        for suffix, data in ((".in", raw), (".out", output), (".rest", rest)):
            with open(os.path.join(folder, name + suffix), "wb") as f:
                f.write(data)
    for suffix in ("", ".out"):
        os.remove(scratch + suffix)


if __name__ == "__main__":
    main()
