#!/usr/bin/env python3
"""tavx finds the archive behind an executable prefix, as the installer does:
at offset 0 or starting within the 524272 bytes after the first 7, never at
offsets 1 to 6.

    check_installer.py TAVPACK TAVX [PREFIX...]
"""
import os
import sys
import tempfile

from checks import Tally, remove_tree, run

# The search reads 524272 bytes after the first 7; the marker must lie
# wholly inside them, so the last place it is found at is 524272.
LAST_FOUND = 524272
SEARCH_LIMIT = 7 + 524272


def main():
    tavpack, tavx = sys.argv[1], sys.argv[3:] + [sys.argv[2]]
    tally = Tally("installer")
    work = tempfile.mkdtemp(prefix="tav-installer-")
    try:
        payload = os.path.join(work, "payload")
        os.makedirs(payload)
        with open(os.path.join(payload, "hello.txt"), "wb") as f:
            f.write(b"hello from the installer\n")
        archive = os.path.join(work, "bare.tav")
        code, out = run([tavpack, "-q", "-o", archive, payload])
        tally.record("tavpack writes the payload", [out.strip()] if code != 0 else [])
        if code != 0:
            return tally.finish()
        data = open(archive, "rb").read()
        cases = [(0, True), (1, False), (6, False), (7, True), (0x18A00, True),
                 (LAST_FOUND, True), (LAST_FOUND + 1, False), (SEARCH_LIMIT, False),
                 (SEARCH_LIMIT + 100, False)]
        for offset, found in cases:
            image = os.path.join(work, f"setup_{offset}.exe")
            with open(image, "wb") as f:
                f.write(b"\x00" * offset + data)
            code, out = run(tavx + ["t", image])
            ok_found = code == 0 and "Extracting hello.txt" in out
            ok_missing = code != 0 and "The archive is either in unknown format or damaged" in out
            good = ok_found if found else ok_missing
            tally.record(f"marker at {offset} {'found' if found else 'not found'}",
                         [] if good else [f"exit {code}, output {out.strip()!r}"])
        # An installer made by tavpack --sfx with a module of 0x18A00 bytes.
        module = os.path.join(work, "module.exe")
        with open(module, "wb") as f:
            f.write(b"MZ" + b"\x90" * (0x18A00 - 2))
        installer = os.path.join(work, "setup.exe")
        code, out = run([tavpack, "-q", "--sfx", module, "-o", installer, payload])
        code2, listing = run(tavx + ["l", installer])
        good = code == 0 and code2 == 0 and "archive at offset 100864" in listing
        tally.record("tavpack --sfx installer listed at offset 0x18A00",
                     [] if good else [f"{out.strip()} {listing.strip()}"])
    finally:
        remove_tree(work)
    return tally.finish()


if __name__ == "__main__":
    sys.exit(main())
