#!/usr/bin/env python3
"""The installer module's dialogs under Wine, driven like a user: windows
found by title on the X display, buttons pressed with the keyboard (Enter
for the default button, Escape for Cancel or Decline).

    installer_gui.py WIN_BUILD_DIR [SCENARIO...] [--skip=SCENARIO...]

Each scenario keeps screenshots in WIN_BUILD_DIR/artefacts/."""
import os
import shutil
import sys
import time

import installer_kit as kit
import wine_driver as wine

WINDOW_TIMEOUT = 30
EXIT_TIMEOUT = 40


class Context:
    def __init__(self, win_build, suite="gui"):
        self.suite = suite
        self.tools = kit.Tools(win_build)
        self.work = kit.reset_folder(os.path.join(self.tools.win_build, "e2e-work", suite))
        self.artefacts = os.path.join(self.tools.win_build, "artefacts")
        os.makedirs(self.artefacts, exist_ok=True)
        self.payload = kit.sample_payload(os.path.join(self.work, "payload"))
        self.shots = []

    def path(self, *parts):
        return os.path.join(self.work, *parts)

    def shot(self, name):
        path = os.path.join(self.artefacts, f"{self.suite}-{name}.png")
        if wine.screenshot(path):
            self.shots.append(path)
        return path


def title_regex(title):
    return "^" + title.replace(" ", "[ ]") + "$"


def expect_code(problems, code, wanted):
    if code is None:
        problems.append(f"the installer did not end within {EXIT_TIMEOUT} s (killed)")
    elif code != wanted:
        problems.append(f"exit code {code}, expected {wanted}")


def start_dialog(ctx, title, script_lines, payload=None, env=None, level="-m3", name=None,
                 first_window=None):
    """Builds an installer, starts it and waits for its first window: the
    start dialog titled title, or the one titled first_window; returns
    (process, window or None, destination, installer)."""
    name = name or title.lower().replace(" ", "-")
    dest = ctx.path("dest-" + name)
    installer = kit.make_installer(ctx.tools, ctx.path(name + ".exe"), payload or ctx.payload,
                                   [f"Title={title}", f"Path={wine.win_path(dest)}", *script_lines],
                                   level=level)
    proc = wine.start([installer], env=env)
    window = wine.wait_window(title_regex(first_window or title), WINDOW_TIMEOUT, proc)
    return proc, window, dest, installer


def install_extracts(ctx, tally):
    """The start dialog shows the script's title, text and default folder;
    Install extracts everything there and the run exits 0."""
    title = "TavTest GUI install"
    proc, window, dest, _ = start_dialog(
        ctx, title, ["Text=This installs the <b>test payload</b>.", "Text=Second line of text."])
    problems = []
    if window is None:
        problems.append("no start dialog titled " + title)
        wine.wait_exit(proc, 1)
    else:
        shown = wine.window_name(window)
        if shown != title:
            problems.append(f"window title {shown!r}")
        ctx.shot("start-dialog")
        wine.press_until(window, "Return", lambda: proc.poll() is not None)
        code = wine.wait_exit(proc, EXIT_TIMEOUT)
        expect_code(problems, code, 0)
        problems += kit.compare_trees(ctx.payload, dest)
    tally.record("start dialog: title shown, Install extracts to the default folder, exit 0",
                 problems)


def cancel_before_install(ctx, tally):
    """Cancel before Install: nothing extracted, exit 255."""
    title = "TavTest GUI cancel"
    proc, window, dest, _ = start_dialog(ctx, title, ["Text=Press Cancel."])
    problems = []
    if window is None:
        problems.append("no start dialog titled " + title)
        wine.wait_exit(proc, 1)
    else:
        ctx.shot("cancel-before")
        wine.press_until(window, "Escape", lambda: proc.poll() is not None)
        code = wine.wait_exit(proc, EXIT_TIMEOUT)
        expect_code(problems, code, 255)
        if os.path.exists(dest):
            problems.append("the destination was created")
    tally.record("Cancel before Install exits 255, extracts nothing", problems)


def license_dialog(ctx, tally):
    """A license with its own title: declined, the run exits 255 and starts
    no Setup; accepted, the start dialog follows and Setup runs."""
    payload = kit.reset_folder(ctx.path("payload-license"))
    shutil.copy(ctx.tools.probe, os.path.join(payload, "probe.exe"))
    kit.write_file(os.path.join(payload, "licensed.txt"), b"licensed\n")
    license_lines = ["License=TavTest License Terms", "{",
                     "You may use the test payload for testing only.", "}",
                     "Setup=probe.exe after-license"]
    for accept in (False, True):
        log = ctx.path(f"license-{accept}.log")
        if os.path.exists(log):
            os.remove(log)
        title = "TavTest GUI license " + ("accept" if accept else "decline")
        # The license shows first; the start dialog only after it.
        proc, lic, dest, _ = start_dialog(ctx, "TavTest GUI license", license_lines,
                                          payload=payload, env=kit.probe_env(log),
                                          name=title.lower().replace(" ", "-"),
                                          first_window="TavTest License Terms")
        problems = []
        if wine.windows(title_regex("TavTest GUI license")):
            problems.append("the start dialog is visible while the license is shown")
        if lic is None:
            problems.append("no license dialog titled \"TavTest License Terms\"")
            wine.wait_exit(proc, 1)
        elif not accept:
            ctx.shot("license")
            wine.press_until(lic, "Escape", lambda: proc.poll() is not None)
            code = wine.wait_exit(proc, EXIT_TIMEOUT)
            expect_code(problems, code, 255)
            time.sleep(1)
            if kit.read_probe_log(log):
                problems.append("Setup ran after the license was declined")
            if os.path.exists(dest):
                problems.append("the destination was created")
        else:
            wine.press_until(lic, "Return", lambda: not wine.windows(title_regex("TavTest License Terms")))
            start = wine.wait_window(title_regex("TavTest GUI license"), WINDOW_TIMEOUT, proc)
            if start is None:
                problems.append("no start dialog after the license was accepted")
            else:
                wine.press_until(start, "Return", lambda: proc.poll() is not None)
            code = wine.wait_exit(proc, EXIT_TIMEOUT)
            expect_code(problems, code, 0)
            runs = kit.wait_probe_done(log, 1, 10)
            if len(runs) != 1 or not runs[0].args.startswith("after-license"):
                problems.append(f"Setup ran {len(runs)} times after the license, expected once")
            problems += kit.compare_trees(payload, dest)
        tally.record(f"license {'accepted: Setup runs, exit 0' if accept else 'declined: exit 255, no Setup'}",
                     problems)


def damaged_file(ctx, tally):
    """A damaged file: after Install the summary box "Error" shows, the
    dialog stays with its Close button, and closing it exits 3."""
    payload = kit.reset_folder(ctx.path("payload-damaged"))
    needle = b"DAMAGED DATA " * 400
    kit.write_file(os.path.join(payload, "damaged.bin"), needle)
    kit.write_file(os.path.join(payload, "fine.txt"), b"fine\n")
    title = "TavTest GUI damaged"
    dest = ctx.path("dest-damaged")
    installer = kit.make_installer(ctx.tools, ctx.path("damaged.exe"), payload,
                                   [f"Title={title}", f"Path={wine.win_path(dest)}"], level="-m0")
    kit.flip_byte_of(installer, needle, offset=2000)
    proc = wine.start([installer])
    problems = []
    window = wine.wait_window(title_regex(title), WINDOW_TIMEOUT, proc)
    if window is None:
        problems.append("no start dialog titled " + title)
        wine.wait_exit(proc, 1)
        tally.record("damaged file: summary box, Close, exit 3", problems)
        return
    wine.press_until(window, "Return", lambda: bool(wine.windows("^Error$")) or proc.poll() is not None)
    box = wine.wait_window("^Error$", WINDOW_TIMEOUT, proc)
    if box is None:
        problems.append("no summary box titled \"Error\"")
    else:
        ctx.shot("damaged-summary")
        wine.press_until(box, "Return", lambda: not wine.windows("^Error$"))
        if proc.poll() is not None:
            problems.append("the start dialog closed with the summary box")
        else:
            ctx.shot("damaged-close")
            wine.press_until(window, "Return", lambda: proc.poll() is not None)
    code = wine.wait_exit(proc, EXIT_TIMEOUT)
    expect_code(problems, code, 3)
    if not os.path.isfile(os.path.join(dest, "fine.txt")):
        problems.append("fine.txt was not extracted")
    tally.record("damaged file: summary box, Close, exit 3", problems)


def automatic_run(ctx, tally):
    """The script's Silent command (automatic mode): the start dialog shows,
    Install presses itself, everything is extracted and the run exits 0
    without anyone touching it."""
    title = "TavTest GUI automatic"
    dest = ctx.path("dest-automatic")
    installer = kit.make_installer(ctx.tools, ctx.path("automatic.exe"), ctx.payload,
                                   [f"Title={title}", f"Path={wine.win_path(dest)}", "Silent"])
    proc = wine.start([installer])
    problems = []
    code = wine.wait_exit(proc, EXIT_TIMEOUT)
    expect_code(problems, code, 0)
    problems += kit.compare_trees(ctx.payload, dest)
    tally.record("Silent in the script: the run installs by itself, exit 0", problems)


SCENARIOS = [install_extracts, cancel_before_install, license_dialog, damaged_file, automatic_run]


def run_gui_suite(title, scenarios, ctx, names):
    """Runs the scenarios (those named, or all) and lists the screenshots
    they kept; the exit status of the suite."""
    tally = kit.run_suite(title, scenarios, ctx, names, wine.keep_server)
    for path in ctx.shots:
        print(f"screenshot: {path}")
    return tally.finish()


def main(argv):
    return run_gui_suite("installer (GUI)", SCENARIOS, Context(argv[0]), argv[1:])


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
