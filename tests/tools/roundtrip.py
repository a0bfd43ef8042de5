#!/usr/bin/env python3
"""Round trips: trees packed by tavpack come back byte-exact from tavx.

    roundtrip.py TAVPACK TAVX [PREFIX...]

TAVX runs behind the PREFIX words (for example "wine"). Each tree is packed
with each of the METHODS twice (the two archives must be identical), tested
with "tavx t" and
extracted with "tavx x"; the extracted tree must equal the source: names,
contents, modification times to 100 ns, read-only bits, empty folders.
"""
import os
import stat
import sys
import tempfile

from checks import Tally, remove_tree, run


def write(path, data, mtime_ns=None, read_only=False):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)
    if mtime_ns is not None:
        os.utime(path, ns=(mtime_ns, mtime_ns))
    if read_only:
        os.chmod(path, 0o444)


def pattern(size, seed):
    out = bytearray(size)
    x = seed * 2654435761 % 2**32 or 1
    for i in range(size):
        x = (x * 1103515245 + 12345) % 2**31
        out[i] = x >> 16 & 0xFF
    return bytes(out)


# 2021-03-04 05:06:07 plus a sub-second part, in ns since 1970 (UTC).
BASE_NS = 1614834367 * 10**9


def tree_empty_and_zero(root):
    write(os.path.join(root, "zero.bin"), b"", BASE_NS)
    os.makedirs(os.path.join(root, "empty folder"))
    write(os.path.join(root, "one.txt"), b"x", BASE_NS + 1234567)


def tree_deep(root):
    path = root
    for depth in range(40):
        path = os.path.join(path, f"d{depth:02d}")
    write(os.path.join(path, "leaf.txt"), b"deep", BASE_NS + 100)
    write(os.path.join(root, "d00", "middle.bin"), pattern(70000, 3), BASE_NS + 9999999)


def tree_long_names(root):
    # The archived path stays below 1023 characters with its folder part.
    folder = "f" * 200
    name = "n" * 240 + ".txt"
    write(os.path.join(root, folder, folder + "2", folder + "3", name), b"long", BASE_NS)
    write(os.path.join(root, "a" * 250), b"short folder, long name", BASE_NS + 5)


def tree_non_ascii(root):
    names = ["Café.txt", "naïve", "Ωмега.txt", "中文.txt", "emoji_😀.txt", "euro_€.txt",
             "Zürich/Straße.txt", "日本/語.bin"]
    for i, name in enumerate(names):
        write(os.path.join(root, *name.split("/")), name.encode("utf-8") * 3, BASE_NS + i * 1000)


def tree_attributes_and_times(root):
    write(os.path.join(root, "ro.txt"), b"read only", BASE_NS + 7654321, read_only=True)
    write(os.path.join(root, "rw.txt"), b"writable", BASE_NS + 1)
    write(os.path.join(root, "old.txt"), b"1980", 315532800 * 10**9 + 2 * 10**9)
    write(os.path.join(root, "future.txt"), b"2099", 4070908800 * 10**9 + 9999999)


def tree_sizes(root):
    for size in (1, 15, 16, 17, 65535, 65536, 65537, 1 << 20):
        write(os.path.join(root, f"size_{size}.bin"), pattern(size, size), BASE_NS)


def tree_text(root):
    # Packable data: similar files (solid archives reach back into earlier
    # ones), a long run, text crossing several blocks.
    words = [b"tav ", b"window ", b"match\n", b"distance ", b"of ", b"the ", b"block, "]
    text = b"".join(words[x >> 20 & 7 if x >> 20 & 7 < 7 else 0] for x in
                    (i * 2654435761 % 2**32 for i in range(200000)))
    write(os.path.join(root, "a.txt"), text, BASE_NS)
    write(os.path.join(root, "b.txt"), pattern(3000, 5) + text[1000:300000], BASE_NS)
    write(os.path.join(root, "c", "zeros.bin"), bytes(200000), BASE_NS)
    write(os.path.join(root, "c", "mixed.bin"), pattern(50000, 6) + text[:50000] * 3, BASE_NS)


TREES = [tree_text, tree_empty_and_zero, tree_deep, tree_long_names, tree_non_ascii,
         tree_attributes_and_times, tree_sizes]


# Stored, packed (the default level 3), solid at the best level.
METHODS = [["-m0"], ["-m3"], ["-s", "-m5"]]


def snapshot(root):
    entries = {}
    for folder, dirs, files in os.walk(root):
        for name in dirs + files:
            full = os.path.join(folder, name)
            rel = os.path.relpath(full, root)
            st = os.lstat(full)
            if stat.S_ISDIR(st.st_mode):
                entries[rel] = ("dir",)
            else:
                data = open(full, "rb").read()
                entries[rel] = ("file", data, st.st_mtime_ns // 100, not st.st_mode & stat.S_IWUSR)
    return entries


def describe(a, b):
    out = []
    for key in sorted(set(a) | set(b)):
        if a.get(key) != b.get(key):
            left, right = a.get(key), b.get(key)
            short = lambda e: None if e is None else (e[0],) + tuple(
                x if not isinstance(x, bytes) else f"{len(x)} bytes" for x in e[1:])
            out.append(f"{key}: packed {short(left)}, extracted {short(right)}")
    return out[:10]


def main():
    tavpack, tavx = sys.argv[1], sys.argv[3:] + [sys.argv[2]]
    tally = Tally("roundtrip")
    for make, method in [(t, m) for t in TREES for m in METHODS]:
        work = tempfile.mkdtemp(prefix="tav-roundtrip-")
        problems = []
        try:
            source = os.path.join(work, "src")
            os.makedirs(source)
            make(source)
            archive1, archive2 = os.path.join(work, "a1.tav"), os.path.join(work, "a2.tav")
            for archive in (archive1, archive2):
                code, out = run([tavpack, "-q"] + method + ["-o", archive, source])
                if code != 0:
                    problems.append(f"tavpack exited with {code}: {out.strip()}")
            if not problems and open(archive1, "rb").read() != open(archive2, "rb").read():
                problems.append("the same tree gave two different archives")
            if not problems:
                code, out = run(tavx + ["t", archive1])
                if code != 0:
                    problems.append(f"tavx t exited with {code}: {out.strip()[-500:]}")
                dest = os.path.join(work, "out")
                code, out = run(tavx + ["x", archive1, "-o", dest])
                if code != 0:
                    problems.append(f"tavx x exited with {code}: {out.strip()[-500:]}")
                problems += describe(snapshot(source), snapshot(dest))
        finally:
            remove_tree(work)
        tally.record(make.__name__ + " " + " ".join(method), problems)
    return tally.finish()


if __name__ == "__main__":
    sys.exit(main())
