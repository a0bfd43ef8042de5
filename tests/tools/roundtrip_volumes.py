#!/usr/bin/env python3
"""Round trips through volumes: trees packed by "tavpack -v SIZE" come back
byte-exact from "tavx x" given the first volume only.

    roundtrip_volumes.py TAVPACK TAVX [PREFIX...]

For each tree, volume size and method: every volume is at most SIZE bytes and
named as the reader looks for it, "tavx t" and "tavx x" pass, "tavx l" lists
each volume by itself, and the extracted tree equals the source. Then the
old naming scheme, installers split with --sfx, a module too large for the
first volume, and a missing volume (no terminal: the question for it is
answered with Cancel).
"""
import os
import re
import sys
import tempfile

from checks import Tally, remove_tree, run
from roundtrip import BASE_NS, describe, pattern, snapshot, write


def tree_many_and_spanning(root):
    # Many small files, several to a volume, and one file across many.
    for i in range(150):
        write(os.path.join(root, f"small/{i // 50}", f"f{i:03d}.txt"),
              (f"small file {i} " * (i % 23)).encode() + pattern(i % 7, i), BASE_NS + i)
    write(os.path.join(root, "zero.bin"), b"", BASE_NS)
    write(os.path.join(root, "span.bin"), pattern(120000, 11), BASE_NS + 77)
    write(os.path.join(root, "text.txt"), b"".join(b"line %d of the text\n" % i
                                                  for i in range(6000)), BASE_NS + 3)


def tree_long_header(root):
    # A name that makes the header about 3 KiB: a 4096-byte volume then
    # holds that header and only a few hundred bytes of the file's data.
    parts = ["".join(chr(0x4E00 + (d * 97 + i * 31) % 5000) for i in range(83))
             for d in range(12)]
    write(os.path.join(root, *parts, "tail.bin"), pattern(4000, 9), BASE_NS)
    write(os.path.join(root, "after.txt"), b"after the long one", BASE_NS + 1)


TREES = [tree_many_and_spanning, tree_long_header]
SIZES = ["4096", "4097", "10k", "64k", "1m"]
METHODS = [["-m0"], ["-m3"], ["-s", "-m5"]]


def size_in_bytes(text):
    units = {"k": 1 << 10, "m": 1 << 20, "g": 1 << 30}
    return int(text[:-1]) * units[text[-1]] if text[-1] in units else int(text)


def new_names(stem, ext, count):
    first = f"{stem}.part1.{ext}"
    rest = [f"{stem}.part{n}.tav" for n in range(2, count + 1)]
    return [first] + rest


def old_names(first, count):
    stem = first.rsplit(".", 1)[0]
    return [first] + [f"{stem}.t{n:02d}" for n in range(count - 1)]


def check_volumes(folder, expected_names, limit):
    """The volumes in folder are exactly expected_names, each at most limit."""
    problems = []
    present = sorted(os.listdir(folder))
    if present != sorted(expected_names):
        problems.append(f"volumes {present[:6]}..., expected {expected_names[:6]}...")
    for name in present:
        size = os.path.getsize(os.path.join(folder, name))
        if size > limit:
            problems.append(f"{name} has {size} bytes, more than {limit}")
    return problems


def pack(tavpack, options, output, source):
    code, out = run([tavpack, "-q"] + options + ["-o", output, source])
    return [] if code == 0 else [f"tavpack exited with {code}: {out.strip()}"]


def read_back(tavx, folder, names, source, work):
    problems = []
    first = os.path.join(folder, names[0])
    code, out = run(tavx + ["t", first])
    if code != 0:
        problems.append(f"tavx t exited with {code}: {out.strip()[-300:]}")
    for name in names:
        code, out = run(tavx + ["l", os.path.join(folder, name)])
        if code != 0 or ", volume" not in out:
            problems.append(f"tavx l {name} exited with {code}: {out.strip()[-300:]}")
    dest = os.path.join(work, "out")
    code, out = run(tavx + ["x", first, "-o", dest])
    if code != 0:
        problems.append(f"tavx x exited with {code}: {out.strip()[-300:]}")
    problems += describe(snapshot(source), snapshot(dest))
    remove_tree(dest)
    return problems


def volume_count(folder):
    return len(os.listdir(folder))


def round_trips(tavpack, tavx, tally):
    for make in TREES:
        work = tempfile.mkdtemp(prefix="tav-volumes-")
        try:
            source = os.path.join(work, "src")
            os.makedirs(source)
            make(source)
            for size in SIZES:
                for method in METHODS:
                    folder = os.path.join(work, "vol")
                    os.makedirs(folder)
                    problems = pack(tavpack, ["-v", size] + method,
                                    os.path.join(folder, "a.tav"), source)
                    names = new_names("a", "tav", volume_count(folder))
                    if not problems:
                        problems += check_volumes(folder, names, size_in_bytes(size))
                    if not problems:
                        problems += read_back(tavx, folder, names, source, work)
                    count = volume_count(folder)
                    remove_tree(folder)
                    tally.record(f"{make.__name__} -v {size} {' '.join(method)} "
                                 f"({count} volumes)", problems)
        finally:
            remove_tree(work)


def module_file(path):
    # The size of a real module; the host tools never run it.
    with open(path, "wb") as f:
        f.write(b"MZ" + b"\x90" * (0x18A00 - 2))


def naming_and_installers(tavpack, tavx, tally):
    work = tempfile.mkdtemp(prefix="tav-volumes-")
    try:
        source = os.path.join(work, "src")
        os.makedirs(source)
        tree_many_and_spanning(source)
        module = os.path.join(work, "module.exe")
        module_file(module)
        cases = [
            ("old names", ["-v", "20k", "--old-volume-names"], "a.tav",
             lambda n: old_names("a.tav", n)),
            ("installer", ["-v", "128k", "--sfx", module], "setup.exe",
             lambda n: new_names("setup", "exe", n)),
            ("installer, old names", ["-v", "128k", "--sfx", module, "--old-volume-names"],
             "setup.exe", lambda n: old_names("setup.exe", n)),
        ]
        for label, options, output, naming in cases:
            folder = os.path.join(work, "vol")
            os.makedirs(folder)
            problems = pack(tavpack, options + ["-m3"], os.path.join(folder, output), source)
            names = naming(volume_count(folder))
            if not problems:
                problems += check_volumes(folder, names, size_in_bytes(options[1]))
            if not problems:
                problems += read_back(tavx, folder, names, source, work)
            tally.record(f"{label}: {names[0]}, {names[1] if len(names) > 1 else '-'}, ... "
                         f"({len(names)} volumes)", problems)
            remove_tree(folder)

        folder = os.path.join(work, "vol")
        os.makedirs(folder)
        code, out = run([tavpack, "-q", "-v", "64k", "--sfx", module, "-o",
                         os.path.join(folder, "setup.exe"), source])
        good = code == 1 and "too small" in out and not os.listdir(folder)
        tally.record("a module larger than a volume is refused, nothing left behind",
                     [] if good else [f"exit {code}, {os.listdir(folder)}, {out.strip()}"])
        remove_tree(folder)
    finally:
        remove_tree(work)


def missing_volume(tavpack, tavx, tally):
    work = tempfile.mkdtemp(prefix="tav-volumes-")
    try:
        source = os.path.join(work, "src")
        os.makedirs(os.path.join(source))
        write(os.path.join(source, "span.bin"), pattern(100000, 4), BASE_NS)
        folder = os.path.join(work, "vol")
        os.makedirs(folder)
        problems = pack(tavpack, ["-v", "20k", "-m0"], os.path.join(folder, "a.tav"), source)
        names = new_names("a", "tav", volume_count(folder))
        # The file runs through every volume: without the last one its data
        # ends early, and the reader gives up on it.
        os.remove(os.path.join(folder, names[-1]))
        for command in ("t", "x"):
            code, out = run(tavx + [command, os.path.join(folder, names[0]),
                                    "-o", os.path.join(work, "out")])
            if "The required volume is absent" not in out or code != 3:
                problems.append(f"tavx {command}: exit {code}, {out.strip()[-300:]}")
            if not re.search(r"Extracting from a\.part%d\.tav" % (len(names) - 1), out):
                problems.append(f"tavx {command} did not reach the volume before the last")
        tally.record(f"missing last volume ({names[-1]} of {len(names)}): message, exit code 3",
                     problems)

        # Empty files are never split: every volume ends between entries,
        # and the switch that fails is the one at the end block.
        empty = os.path.join(work, "empty")
        for i in range(300):
            write(os.path.join(empty, f"empty{i:03d}.txt"), b"", BASE_NS)
        folder = os.path.join(work, "vol-empty")
        os.makedirs(folder)
        problems = pack(tavpack, ["-v", "4k", "-m0"], os.path.join(folder, "e.tav"), empty)
        names = new_names("e", "tav", volume_count(folder))
        os.remove(os.path.join(folder, names[-1]))
        code, out = run(tavx + ["x", os.path.join(folder, names[0]), "-o",
                                os.path.join(work, "out-empty")])
        if "The required volume is absent" not in out or code != 1 or len(names) < 3:
            problems.append(f"{len(names)} volumes; tavx x: exit {code}, {out.strip()[-300:]}")
        tally.record(f"missing last volume between entries ({names[-1]}): message, exit code 1",
                     problems)
    finally:
        remove_tree(work)


def main():
    tavpack, tavx = sys.argv[1], sys.argv[3:] + [sys.argv[2]]
    tally = Tally("roundtrip_volumes")
    round_trips(tavpack, tavx, tally)
    naming_and_installers(tavpack, tavx, tally)
    missing_volume(tavpack, tavx, tally)
    return tally.finish()


if __name__ == "__main__":
    sys.exit(main())
