#!/usr/bin/env python3
"""Reads a shell link (.lnk) file: target path, arguments, description,
working folder, icon location.

    lnk.py FILE.lnk...        prints each link's fields as JSON

The layout: a 76-byte header (size 0x4C, class id, link flags, target
attributes, three file times, target size, icon index, show command, hot
key), then, as the link flags say, an item id list (16-bit size first), a
link info block (its own 32-bit size first; holds the local base path of the
target), and up to five counted strings in this order: description, relative
path, working folder, arguments, icon location. The strings are UTF-16LE
when the IsUnicode flag is set, else bytes of the ANSI code page; each is a
16-bit character count followed by the characters, with no terminator
(Wine's writer counts and writes one; it is dropped).
Extra data blocks follow (32-bit size and signature each, ended by a size
below 4); the environment-variables block holds a target path too.
"""
import json
import struct
import sys

HEADER_SIZE = 0x4C
LINK_CLSID = bytes.fromhex("0114020000000000c000000000000046")

HAS_ID_LIST = 1 << 0
HAS_LINK_INFO = 1 << 1
HAS_NAME = 1 << 2
HAS_RELATIVE_PATH = 1 << 3
HAS_WORKING_DIR = 1 << 4
HAS_ARGUMENTS = 1 << 5
HAS_ICON_LOCATION = 1 << 6
IS_UNICODE = 1 << 7

LINK_INFO_LOCAL = 1 << 0
ENVIRONMENT_BLOCK = 0xA0000001
ICON_ENVIRONMENT_BLOCK = 0xA0000007


class LinkError(ValueError):
    pass


def _u16(data, at):
    if at + 2 > len(data):
        raise LinkError(f"truncated at {at}")
    return struct.unpack_from("<H", data, at)[0]


def _u32(data, at):
    if at + 4 > len(data):
        raise LinkError(f"truncated at {at}")
    return struct.unpack_from("<I", data, at)[0]


def _c_string(data, at, end, ansi):
    """A NUL-terminated ANSI string starting at `at`, not beyond `end`."""
    if at >= end:
        raise LinkError(f"string offset {at} outside its block")
    stop = data.find(b"\x00", at, end)
    if stop < 0:
        raise LinkError(f"unterminated string at {at}")
    return data[at:stop].decode(ansi, "replace")


def _w_string(data, at, end):
    """A NUL-terminated UTF-16LE string starting at `at`."""
    chars = []
    while at + 2 <= end:
        unit = _u16(data, at)
        if unit == 0:
            return bytes(chars).decode("utf-16-le", "replace")
        chars += data[at:at + 2]
        at += 2
    raise LinkError("unterminated wide string")


def _link_info(data, at, ansi):
    """The target's local path from the link info block at `at`:
    (block size, path or None)."""
    size = _u32(data, at)
    end = at + size
    if size < 0x1C or end > len(data):
        raise LinkError(f"bad link info size {size}")
    header_size = _u32(data, at + 4)
    flags = _u32(data, at + 8)
    if not flags & LINK_INFO_LOCAL:
        return size, None
    base_offset = _u32(data, at + 16)
    suffix_offset = _u32(data, at + 24)
    if header_size >= 0x24:
        wide_base = _u32(data, at + 28)
        wide_suffix = _u32(data, at + 32)
        if wide_base:
            path = _w_string(data, at + wide_base, end)
            if wide_suffix:
                path += _w_string(data, at + wide_suffix, end)
            return size, path
    path = _c_string(data, at + base_offset, end, ansi)
    if suffix_offset:
        path += _c_string(data, at + suffix_offset, end, ansi)
    return size, path


def _counted_string(data, at, unicode, ansi):
    count = _u16(data, at)
    at += 2
    length = count * 2 if unicode else count
    if at + length > len(data):
        raise LinkError(f"string of {count} characters runs past the end")
    raw = data[at:at + length]
    text = raw.decode("utf-16-le" if unicode else ansi, "replace")
    # Some writers count a terminating NUL as one of the characters.
    return at + length, text.rstrip("\x00")


def _extra_blocks(data, at, ansi):
    """Target and icon paths from the environment-variable blocks."""
    found = {}
    while at + 4 <= len(data):
        size = _u32(data, at)
        if size < 4:
            break
        if size < 8 or at + size > len(data):
            raise LinkError(f"bad extra block size {size} at {at}")
        signature = _u32(data, at + 4)
        if signature in (ENVIRONMENT_BLOCK, ICON_ENVIRONMENT_BLOCK) and size >= 8 + 260 + 520:
            ansi_path = _c_string(data, at + 8, at + 8 + 260, ansi)
            wide_path = _w_string(data, at + 8 + 260, at + 8 + 260 + 520)
            key = "environment_target" if signature == ENVIRONMENT_BLOCK else "environment_icon"
            found[key] = wide_path or ansi_path
        at += size
    return found


def parse(data, ansi="cp1252"):
    """The link's fields as a dict: target (the local path from the link
    info, else the relative path), arguments, description, working_dir,
    icon_location, icon_index, relative_path, flags, show_command."""
    if len(data) < HEADER_SIZE or _u32(data, 0) != HEADER_SIZE:
        raise LinkError("not a shell link: header size is not 0x4C")
    if data[4:20] != LINK_CLSID:
        raise LinkError("not a shell link: wrong class id")
    flags = _u32(data, 20)
    link = {
        "flags": flags,
        "icon_index": struct.unpack_from("<i", data, 56)[0],
        "show_command": _u32(data, 60),
        "target": None, "local_base_path": None, "relative_path": None,
        "description": None, "working_dir": None, "arguments": None, "icon_location": None,
    }
    at = HEADER_SIZE
    if flags & HAS_ID_LIST:
        at += 2 + _u16(data, at)
    if flags & HAS_LINK_INFO:
        size, link["local_base_path"] = _link_info(data, at, ansi)
        at += size
    unicode = bool(flags & IS_UNICODE)
    for flag, key in ((HAS_NAME, "description"), (HAS_RELATIVE_PATH, "relative_path"),
                      (HAS_WORKING_DIR, "working_dir"), (HAS_ARGUMENTS, "arguments"),
                      (HAS_ICON_LOCATION, "icon_location")):
        if flags & flag:
            at, link[key] = _counted_string(data, at, unicode, ansi)
    link.update(_extra_blocks(data, at, ansi))
    link["target"] = (link["local_base_path"] or link.get("environment_target")
                      or link["relative_path"])
    return link


def read(path, ansi="cp1252"):
    with open(path, "rb") as f:
        return parse(f.read(), ansi)


def main(argv):
    if not argv:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    code = 0
    for path in argv:
        try:
            print(json.dumps({"file": path, **read(path)}, indent=2))
        except (OSError, LinkError) as error:
            print(f"{path}: {error}", file=sys.stderr)
            code = 1
    return code


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
