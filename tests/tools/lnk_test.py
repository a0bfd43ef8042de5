#!/usr/bin/env python3
"""lnk.py against links laid out byte by byte: ANSI strings with a link info
block (local base path plus suffix), UTF-16 strings with the wide link info
offsets and an item id list to skip, and broken files it must refuse."""
import struct
import sys

import lnk
from checks import Tally

CLSID = bytes.fromhex("0114020000000000c000000000000046")


def header(flags):
    data = struct.pack("<I", 0x4C) + CLSID + struct.pack("<II", flags, 0x20) + b"\x00" * 24
    data += struct.pack("<IiIH", 1234, 3, 1, 0) + b"\x00" * 10
    assert len(data) == 0x4C
    return data


def link_info_ansi(base, suffix):
    body_at = 0x1C
    base_bytes = base.encode("cp1252") + b"\x00"
    suffix_bytes = suffix.encode("cp1252") + b"\x00"
    volume = struct.pack("<IIII", 16, 3, 0, 16)  # size, drive type, serial, label offset
    volume_at = body_at
    base_at = volume_at + len(volume)
    suffix_at = base_at + len(base_bytes)
    size = suffix_at + len(suffix_bytes)
    return struct.pack("<IIIIIII", size, 0x1C, 1, volume_at, base_at, 0, suffix_at) + \
        volume + base_bytes + suffix_bytes


def link_info_wide(base):
    wide = base.encode("utf-16-le") + b"\x00\x00"
    ansi = b"IGNORED\x00"
    ansi_at = 0x24
    wide_at = ansi_at + len(ansi)
    size = wide_at + len(wide) + 2
    return struct.pack("<IIIIIIIII", size, 0x24, 1, 0, ansi_at, 0, size - 2, wide_at, size - 2) + \
        ansi + wide + b"\x00\x00"


def counted(text, unicode):
    raw = text.encode("utf-16-le" if unicode else "cp1252")
    return struct.pack("<H", len(text)) + raw


def main():
    tally = Tally("lnk")
    flags = lnk.HAS_LINK_INFO | lnk.HAS_NAME | lnk.HAS_WORKING_DIR | lnk.HAS_ARGUMENTS | \
        lnk.HAS_ICON_LOCATION
    ansi = header(flags) + link_info_ansi("C:\\Program Files\\", "Tool\\tool.exe")
    ansi += b"".join(counted(t, False) for t in ("Désc", "C:\\Work", "-x \"a b\"", "C:\\i.ico"))
    ansi += struct.pack("<I", 0)
    got = lnk.parse(ansi)
    want = {"target": "C:\\Program Files\\Tool\\tool.exe", "description": "Désc",
            "working_dir": "C:\\Work", "arguments": "-x \"a b\"", "icon_location": "C:\\i.ico",
            "icon_index": 3, "relative_path": None}
    tally.record("ANSI strings, base path and suffix",
                 [f"{k}: {got[k]!r} != {v!r}" for k, v in want.items() if got[k] != v])

    flags = lnk.HAS_ID_LIST | lnk.HAS_LINK_INFO | lnk.HAS_NAME | lnk.HAS_ARGUMENTS | \
        lnk.HAS_RELATIVE_PATH | lnk.IS_UNICODE
    ids = b"\x05\x00abc\x00\x00"
    wide = header(flags) + struct.pack("<H", len(ids)) + ids + link_info_wide("D:\\Ünï\\x.exe")
    wide += counted("Beschreibung ✓", True) + counted("..\\x.exe", True) + counted("/q", True)
    got = lnk.parse(wide)
    want = {"target": "D:\\Ünï\\x.exe", "description": "Beschreibung ✓", "arguments": "/q",
            "relative_path": "..\\x.exe", "working_dir": None, "icon_location": None}
    tally.record("UTF-16 strings, wide base path, item ids skipped",
                 [f"{k}: {got[k]!r} != {v!r}" for k, v in want.items() if got[k] != v])

    bad = [("short", ansi[:40]), ("wrong header size", b"\x4d" + ansi[1:]),
           ("wrong class id", ansi[:4] + b"\x00" * 16 + ansi[20:]),
           ("string past the end", ansi[:-12])]
    for name, data in bad:
        try:
            lnk.parse(data)
            tally.record(f"refuses: {name}", ["parsed without complaint"])
        except lnk.LinkError:
            tally.record(f"refuses: {name}", [])
    return tally.finish()


if __name__ == "__main__":
    sys.exit(main())
