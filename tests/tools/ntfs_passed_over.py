#!/usr/bin/env python3
"""Streams and access lists stored with a file, seen by the Linux tavx:
"tavx l" lists them under their file, "tavx x" writes the file alone, names
each stream and access list it passes over on a line of its own and keeps
exit code 0, whatever the stream's name says.

    ntfs_passed_over.py TAVX

The archive is written here byte by byte: tavpack stores no NTFS data on
Linux."""
import os
import struct
import sys
import tempfile
import zlib

from checks import Tally, remove_tree, run

MARKER = b"Tav!\x1a\x07\x00"


def finish(header):
    header[5:7] = struct.pack("<H", len(header))
    header[0:2] = struct.pack("<H", zlib.crc32(bytes(header[2:])) & 0xFFFF)
    return bytes(header)


def block(kind, name, payload, sub_data=b""):
    header = bytearray(struct.pack("<HBHH", 0, kind, 0, 0))
    header += struct.pack("<IIBIIBBHI", len(payload), len(payload), 2, zlib.crc32(payload),
                          0x204618E5, 29, 0x30, len(name), 0x20)
    header += name + sub_data
    return finish(header) + payload


def archive(streams):
    main = finish(bytearray(struct.pack("<HBHHHI", 0, 0x73, 0, 0, 0, 0)))
    out = MARKER + main + block(0x74, b"host.txt", b"host data")
    for name, data in streams:
        out += block(0x7A, b"STM", data, name.encode("utf-16-le"))
    out += block(0x7A, b"ACL", b"\x01\x00\x04\x80" + bytes(16))
    return out + finish(bytearray(struct.pack("<HBHH", 0, 0x7B, 0, 0)))


def main():
    tavx = sys.argv[1]
    tally = Tally("ntfs passed over")
    work = tempfile.mkdtemp(prefix="tav-ntfs-")
    try:
        path = os.path.join(work, "ntfs.tav")
        with open(path, "wb") as f:
            f.write(archive([(":stm", b"stream data"), ("\\..\\..\\evil", b"hostile"),
                             (":\u00e9t\u00e9", b"unicode")]))
        problems = []
        code, output = run([tavx, "l", path])
        for wanted in ("host.txt:stm", "host.txt:(a stream name refused)", "host.txt:\u00e9t\u00e9",
                       "host.txt (access list)"):
            if wanted not in output:
                problems.append(f"'tavx l' does not show {wanted!r}")
        if code != 0:
            problems.append(f"'tavx l' exit code {code}")
        tally.record("tavx l lists streams and access lists under their file", problems)

        problems = []
        out = os.path.join(work, "out")
        code, output = run([tavx, "x", path, "-o", out])
        if code != 0:
            problems.append(f"exit code {code}, expected 0")
        if sorted(os.listdir(out)) != ["host.txt"]:
            problems.append(f"the destination holds {sorted(os.listdir(out))}")
        if sorted(os.listdir(work)) != ["ntfs.tav", "out"]:
            problems.append(f"beside the destination: {sorted(os.listdir(work))}")
        passed_over = [line for line in output.splitlines() if line.startswith("Passed over")]
        if passed_over != ["Passed over the stream :stm of host.txt: this system keeps no streams",
                           "Passed over the stream (a name refused) of host.txt: this system keeps "
                           "no streams",
                           "Passed over the stream :\u00e9t\u00e9 of host.txt: this system keeps no "
                           "streams",
                           "Passed over the access list of host.txt: this system keeps none"]:
            problems.append(f"passed-over lines: {passed_over}")
        tally.record("tavx x writes the host alone and names each passed-over stream and list",
                     problems)
    finally:
        remove_tree(work)
    return tally.finish()


if __name__ == "__main__":
    sys.exit(main())
