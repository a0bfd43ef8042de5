#!/usr/bin/env python3
"""tavx finds the archive behind an executable prefix, as the installer does:
at offset 0 or starting within the 524272 bytes after the first 7, never at
offsets 1 to 6.

    check_installer.py TAVPACK TAVX [PREFIX...]
"""
import os
import shutil
import subprocess
import sys
import tempfile

# The search reads 524272 bytes after the first 7; the marker must lie
# wholly inside them, so the last place it is found at is 524272.
LAST_FOUND = 524272
SEARCH_LIMIT = 7 + 524272


def run(command):
    proc = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          stdin=subprocess.DEVNULL, timeout=300)
    return proc.returncode, proc.stdout.decode("utf-8", "replace")


def main():
    tavpack, tavx = sys.argv[1], sys.argv[3:] + [sys.argv[2]]
    work = tempfile.mkdtemp(prefix="tav-installer-")
    failures = []
    try:
        payload = os.path.join(work, "payload")
        os.makedirs(payload)
        with open(os.path.join(payload, "hello.txt"), "wb") as f:
            f.write(b"hello from the installer\n")
        archive = os.path.join(work, "bare.tav")
        code, out = run([tavpack, "-q", "-o", archive, payload])
        if code != 0:
            print(f"FAIL tavpack: {out}")
            return 1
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
            if (found and not ok_found) or (not found and not ok_missing):
                failures.append(f"offset {offset}: exit {code}, output {out.strip()!r}")
            else:
                print(f"ok   marker at {offset} {'found' if found else 'not found'}")
        # An installer made by tavpack --sfx with a module of 0x18A00 bytes.
        module = os.path.join(work, "module.exe")
        with open(module, "wb") as f:
            f.write(b"MZ" + b"\x90" * (0x18A00 - 2))
        installer = os.path.join(work, "setup.exe")
        code, out = run([tavpack, "-q", "--sfx", module, "-o", installer, payload])
        code2, listing = run(tavx + ["l", installer])
        if code != 0 or code2 != 0 or "archive at offset 100864" not in listing:
            failures.append(f"--sfx installer: {out.strip()} {listing.strip()}")
        else:
            print("ok   tavpack --sfx installer listed at offset 0x18A00")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for f in failures:
        print(f"FAIL {f}")
    print(f"installer: {len(cases) + 1 - len(failures)} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
