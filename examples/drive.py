#!/usr/bin/env python3
"""Runs the license example installer under Wine on a display nobody looks
at and plays the user: accepts the license, takes a screenshot of the start
dialog, presses Install, takes a screenshot of the finished state (the
example program's box that Setup opens), closes it, and prints what was
extracted and where the screenshots are.

    examples/drive.py INSTALLER

Needs WINEPREFIX and DISPLAY (tests/wine/wine-env.sh sets them)."""
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "tools"))
import wine_driver as wine  # noqa: E402

TIMEOUT = 60


def fail(proc, why):
    print(f"drive: {why}", file=sys.stderr)
    if proc.poll() is None:
        proc.kill()
    return 1


def main(installer):
    installer = os.path.abspath(installer)
    base = os.path.splitext(installer)[0]
    code, out = wine.run(["cmd", "/c", "echo %ProgramFiles%"])
    destination = wine.host_path(out.strip().splitlines()[-1].strip() + "\\Tav Examples\\Licensed")
    wine.run(["reg", "delete", "HKCU\\Software\\Kestro SFX", "/f"])
    proc = wine.start([installer])

    license_window = wine.wait_window("^Tav example license$", TIMEOUT, proc)
    if license_window is None:
        return fail(proc, "the license dialog did not appear")
    wine.press_until(license_window, "Return", lambda: not wine.windows("^Tav example license$"))
    start = wine.wait_window("^Tav example: license and shortcuts$", TIMEOUT, proc)
    if start is None:
        return fail(proc, "the start dialog did not appear after the license")
    time.sleep(0.5)
    shots = [base + "-start.png", base + "-finished.png"]
    wine.screenshot(shots[0])
    wine.press_until(start, "Return",
                     lambda: not wine.windows("^Tav example: license and shortcuts$"))
    hello = wine.wait_window("^Tav example program$", TIMEOUT)
    if hello is None:
        return fail(proc, "the example program did not show its box after the installation")
    time.sleep(0.5)
    wine.screenshot(shots[1])
    wine.press_until(hello, "Return", lambda: not wine.windows("^Tav example program$"))
    code = wine.wait_exit(proc, TIMEOUT)

    print(f"installer exited with code {code}")
    print(f"screenshots: {shots[0]}")
    print(f"             {shots[1]}")
    print(f"extracted to {destination}:")
    for folder, _, files in sorted(os.walk(destination)):
        for name in sorted(files):
            path = os.path.join(folder, name)
            print(f"  {os.path.relpath(path, destination)} ({os.path.getsize(path)} bytes)")
    links = [os.path.join(wine.special_folders()["desktop"], "Tav example.lnk"),
             os.path.join(wine.special_folders()["programs"], "Tav Examples", "Tav example.lnk")]
    for link in links:
        print(f"shortcut {'written' if os.path.exists(link) else 'MISSING'}: {link}")
    return 0 if code == 0 else 1


if __name__ == "__main__":
    if len(sys.argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        sys.exit(2)
    sys.exit(main(sys.argv[1]))
