#!/usr/bin/env python3
"""Extracts every golden archive with tavx and compares the result with the
manifest: exit code, log lines in order, and the extracted tree (types,
sizes, SHA-256, modification times, read-only bits).

    check_golden.py GOLDEN_DIR TAVX [PREFIX...]

TAVX is the program to run; PREFIX words go before it (for example "wine").
While the build has no decoder, archives with packed entries (method column
of "tavx l") are skipped.
"""
import hashlib
import json
import os
import stat
import sys
import tempfile
import time

from checks import Tally, remove_tree, run


def expected_lines(case, strings):
    lines = []
    for string_id, argument in case["expect"]["messages"]:
        text = strings[str(string_id)]
        lines.append(text.replace("%s", argument) if "%s" in text else text)
    return lines


def local_time(seconds):
    return time.strftime("%Y-%m-%d %H:%M:%S", time.localtime(seconds))


def compare_tree(root, tree):
    problems = []
    found = set()
    for folder, dirs, files in os.walk(root):
        for name in dirs + files:
            found.add(os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/"))
    for path, want in tree.items():
        full = os.path.join(root, *path.split("/"))
        if path not in found:
            problems.append(f"missing {path}")
            continue
        found.discard(path)
        st = os.lstat(full)
        if want["type"] == "dir":
            if not stat.S_ISDIR(st.st_mode):
                problems.append(f"{path}: not a folder")
        else:
            if not stat.S_ISREG(st.st_mode):
                problems.append(f"{path}: not a file")
                continue
            data = open(full, "rb").read()
            if len(data) != want["size"]:
                problems.append(f"{path}: size {len(data)}, expected {want['size']}")
            if hashlib.sha256(data).hexdigest() != want["sha256"]:
                problems.append(f"{path}: contents differ")
        mtime = want.get("mtime")
        if mtime:
            # The remainder may pass one second (24 bits of 100 ns): compare the
            # whole time the file ends up with.
            want_units = int(time.mktime(time.strptime(mtime["local"], "%Y-%m-%d %H:%M:%S"))) \
                * 10_000_000 + mtime["remainder_100ns"]
            got_units = st.st_mtime_ns // 100
            if got_units != want_units:
                problems.append(f"{path}: modified {local_time(st.st_mtime)} +{got_units % 10_000_000}, "
                                f"expected {mtime['local']} +{mtime['remainder_100ns']}")
        attributes = want.get("attributes")
        if attributes is not None and want["type"] == "file":
            read_only = not (st.st_mode & stat.S_IWUSR)
            if read_only != bool(attributes & 1):
                problems.append(f"{path}: read-only {read_only}, expected {bool(attributes & 1)}")
    for extra in sorted(found):
        problems.append(f"unexpected {extra}")
    return problems


# Flipped when the build can decode packed entries.
DECODER_AVAILABLE = True


def has_packed_entries(tavx, archive):
    """Whether "tavx l" shows an entry with a method other than stored."""
    _, out = run(tavx + ["l", archive])
    return any(token[0] == "m" and token[1:2].isdigit() and "/" in token
               for line in out.splitlines() for token in line.split())


def main():
    golden, tavx = sys.argv[1], sys.argv[3:] + [sys.argv[2]]
    manifest = json.load(open(os.path.join(golden, "manifest.json"), encoding="utf-8"))
    strings = manifest["strings"]
    tally = Tally("golden")
    for name, case in sorted(manifest["cases"].items()):
        archive = os.path.abspath(os.path.join(golden, case["file"]))
        if not DECODER_AVAILABLE and has_packed_entries(tavx, archive):
            tally.skip(name, "needs the LZ decoder")
            continue
        work = tempfile.mkdtemp(prefix="tav-golden-")
        try:
            out_dir = os.path.join(work, "out")
            # Encrypted cases name the password the prompt is answered with.
            password = case["expect"].get("password")
            options = ["-p", password] if password is not None else []
            code, output = run(tavx + ["x", archive, "-o", out_dir, "-y"] + options, cwd=work)
            lines = [line for line in output.splitlines() if line.strip()]
            problems = []
            if code != case["expect"]["exit_code"]:
                problems.append(f"exit code {code}, expected {case['expect']['exit_code']}")
            want = expected_lines(case, strings)
            if lines != want:
                problems.append(f"log {lines!r}, expected {want!r}")
            if os.path.isdir(out_dir):
                problems += compare_tree(out_dir, case["expect"]["tree"])
            elif case["expect"]["tree"]:
                problems.append("nothing extracted")
            # Hostile names must not have left the destination.
            outside = sorted(set(os.listdir(work)) - {"out"})
            if outside:
                problems.append(f"written outside the destination: {outside}")
        finally:
            remove_tree(work)
        tally.record(name, problems)
    return tally.finish()


if __name__ == "__main__":
    sys.exit(main())
