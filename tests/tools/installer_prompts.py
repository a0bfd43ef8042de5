#!/usr/bin/env python3
"""The installer module's replace and rename prompts under Wine, answered
like a user with the buttons' accelerator keys: a script with Overwrite=0
and a destination that already holds every file of the payload.

    installer_prompts.py WIN_BUILD_DIR [SCENARIO...] [--skip=SCENARIO...]

Screenshots go to WIN_BUILD_DIR/artefacts/."""
import os
import subprocess
import sys
import time

import installer_gui as gui
import installer_kit as kit
import wine_driver as wine

REPLACE = "^Confirm file replace$"
RENAME = "^Rename$"
# The payload's files in the order the packer stores them, so the order the
# prompts come in; each exists in the destination with other content.
NAMES = ["1.txt", "2.txt", "3.txt"]
KEYS = {"yes": "alt+y", "no": "alt+n", "yes_all": "alt+a", "no_all": "alt+l",
        "rename": "alt+r", "cancel": "alt+c"}


def new_content(name):
    return f"new {name}\n".encode() * 50


def old_content(name):
    return f"old {name}\n".encode()


def prepare(ctx, name):
    """Payload and a destination that already has every file; returns
    (payload, destination)."""
    payload = kit.reset_folder(ctx.path("payload-" + name))
    dest = kit.reset_folder(ctx.path("dest-" + name))
    for file in NAMES:
        kit.write_file(os.path.join(payload, file), new_content(file))
        kit.write_file(os.path.join(dest, file), old_content(file))
    return payload, dest


def read(path):
    if not os.path.isfile(path):
        return None
    with open(path, "rb") as f:
        return f.read()


def answer(ctx, proc, window, key, problems, shot=None):
    """Presses key in a prompt and waits until that prompt has gone."""
    if shot:
        ctx.shot(shot)
    if not wine.press_until(window, key, lambda: not wine.is_visible(window) or proc.poll() is not None):
        problems.append(f"the prompt stayed after {key}")


def start_install(ctx, name, payload, dest, script_lines, caption, extra=(), env=None):
    """Builds and starts an installer over dest and waits for its start
    dialog, found by a regular expression on its caption; returns (process,
    window or None)."""
    installer = kit.make_installer(ctx.tools, ctx.path(name + ".exe"), payload,
                                   [f"Path={wine.win_path(dest)}", *script_lines], level="-m0",
                                   extra=extra)
    proc = wine.start([installer], env=env)
    return proc, wine.wait_window(caption, gui.WINDOW_TIMEOUT, proc)


def run_prompts(ctx, name, answers, shot=None, close_start=False):
    """Builds an installer with Overwrite=0 over the prepared destination,
    presses Install and answers the prompts in turn. An answer is a key of
    KEYS, or ("rename", NEW) to type NEW in the rename prompt and press OK,
    or ("rename", None) to cancel the rename prompt. close_start: the start
    dialog stays open with the log after the answers and is then closed with
    its Cancel button. Returns (exit code, destination, problems)."""
    payload, dest = prepare(ctx, name)
    title = "TavTest prompts " + name.replace("_", " ")
    proc, start = start_install(ctx, name, payload, dest, [f"Title={title}", "Overwrite=0"],
                                   gui.title_regex(title))
    problems = []
    if start is None:
        problems.append("no start dialog titled " + title)
        return wine.wait_exit(proc, 1), dest, problems
    wine.press_until(start, "Return", lambda: bool(wine.windows(REPLACE)) or proc.poll() is not None)
    for index, reply in enumerate(answers):
        prompt = wine.wait_window(REPLACE, gui.WINDOW_TIMEOUT, proc)
        if prompt is None:
            problems.append(f"no replace prompt for answer {index + 1} ({reply})")
            break
        if isinstance(reply, tuple):
            answer(ctx, proc, prompt, KEYS["rename"], problems)
            rename = wine.wait_window(RENAME, gui.WINDOW_TIMEOUT, proc)
            if rename is None:
                problems.append("no rename prompt after Rename")
                break
            if reply[1] is None:
                answer(ctx, proc, rename, "Escape", problems)
            else:
                # The focus starts in the old name (read only); Tab goes to the new one.
                wine.press(rename, "Tab")
                wine.press(rename, "Home")
                wine.press(rename, "shift+End")
                wine.type_text(rename, reply[1])
                answer(ctx, proc, rename, "Return", problems, shot and "rename")
        else:
            answer(ctx, proc, prompt, KEYS[reply], problems, shot if index == 0 else None)
    if close_start and not problems:
        # The log stays for the user to read; nothing ends the run by itself.
        time.sleep(1)
        if proc.poll() is not None:
            problems.append("the start dialog did not stay open to show the log")
        else:
            ctx.shot(name + "-log-kept")
            # Keys do not reach the dialog in this state and its Close
            # button is disabled: the mouse clicks Cancel (lower right).
            for _ in range(3):
                wine.click_from_bottom_right(start, 70, 19)
                try:
                    proc.wait(timeout=5)
                    break
                except subprocess.TimeoutExpired:
                    pass
    try:
        code = proc.wait(timeout=gui.EXIT_TIMEOUT)
    except subprocess.TimeoutExpired:
        ctx.shot(name + "-not-ended")  # what holds the run up
        code = wine.wait_exit(proc, 0)
    if wine.windows(REPLACE):
        problems.append("a replace prompt is still shown")
    return code, dest, problems


def expect_files(problems, dest, expected):
    """expected: file name -> "new", "old" or None (absent)."""
    for file, state in expected.items():
        content = read(os.path.join(dest, file))
        wanted = {"new": new_content(file), "old": old_content(file), None: None}[state]
        if content != wanted:
            shown = "missing" if content is None else repr(content[:20])
            problems.append(f"{file}: {shown}, expected {state or 'absent'}")


def each_answer(ctx, tally):
    """Yes replaces, No keeps: one question per file."""
    code, dest, problems = run_prompts(ctx, "yes_no", ["yes", "no", "yes"], shot="replace")
    gui.expect_code(problems, code, 0)
    expect_files(problems, dest, {"1.txt": "new", "2.txt": "old", "3.txt": "new"})
    tally.record("replace prompt: Yes replaces, No keeps the file, exit 0", problems)


def to_all(ctx, tally):
    """Yes to all and No to all answer the later files without a question.
    A run that skipped every file extracted nothing: a warning, exit 1."""
    for reply, state, exit_code in (("yes_all", "new", 0), ("no_all", "old", 1)):
        code, dest, problems = run_prompts(ctx, reply, ["no", reply])
        gui.expect_code(problems, code, exit_code)
        expect_files(problems, dest, {"1.txt": "old", "2.txt": state, "3.txt": state})
        tally.record(f"replace prompt: {reply.replace('_', ' ')} answers the rest, exit {exit_code}",
                     problems)


def rename(ctx, tally):
    """Rename with a typed name extracts there and keeps the old file; a
    cancelled rename prompt brings the replace prompt back."""
    code, dest, problems = run_prompts(
        ctx, "rename", [("rename", "renamed.txt"), ("rename", None), "no", "yes"], shot="rename")
    gui.expect_code(problems, code, 0)
    expect_files(problems, dest, {"1.txt": "old", "2.txt": "old", "3.txt": "new"})
    content = read(os.path.join(dest, "renamed.txt"))
    if content != new_content("1.txt"):
        problems.append("renamed.txt: " + ("missing" if content is None else repr(content[:20])))
    tally.record("replace prompt: Rename extracts under the typed name; "
                 "Cancel in the rename prompt asks again", problems)


def cancel(ctx, tally):
    """Cancel stops the extraction; the start dialog keeps the log until it
    is closed, then the run exits 255. The file asked about and the later
    ones are left as they were, nothing half-written stays."""
    code, dest, problems = run_prompts(ctx, "cancel", ["yes", "cancel"], close_start=True)
    gui.expect_code(problems, code, 255)
    expect_files(problems, dest, {"1.txt": "new", "2.txt": "old", "3.txt": "old"})
    leftovers = sorted(set(os.listdir(dest)) - set(NAMES))
    if leftovers:
        problems.append(f"left in the destination: {leftovers}")
    tally.record("replace prompt: Cancel stops, the log stays until closed, exit 255, "
                 "files not yet replaced are kept", problems)


TRANSLATIONS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples",
                            "translations")


def messages(language):
    return ["--messages", os.path.join(TRANSLATIONS, language + ".txt")]


def check_name(problems, window, wanted, what):
    shown = wine.window_name(window)
    if shown != wanted:
        problems.append(f"{what}: caption {shown!r}, expected {wanted!r}")


def german(ctx, tally):
    """The German translation (Windows-1252): the start dialog's caption
    (no Title in the script), the replace prompt with its translated caption
    answered by the translated accelerator of "&Ja", and the summary box
    titled "Fehler" (string 126) after a damaged file; exit 3."""
    payload, dest = prepare(ctx, "german")
    needle = b"DAMAGED DATA " * 400
    kit.write_file(os.path.join(payload, "zz-damaged.bin"), needle)
    installer = kit.make_installer(ctx.tools, ctx.path("german.exe"), payload,
                                   [f"Path={wine.win_path(dest)}", "Overwrite=0"], level="-m0",
                                   extra=messages("de"))
    kit.flip_byte_of(installer, needle, offset=2000)
    proc = wine.start([installer])
    start = wine.wait_window("Kestro-Archiv$", gui.WINDOW_TIMEOUT, proc)
    problems = []
    if start is None:
        problems.append("no start dialog with the German caption")
        wine.wait_exit(proc, 1)
        tally.record("German: translated captions, accelerators and summary box", problems)
        return
    check_name(problems, start, "Selbstentpackendes Kestro-Archiv", "start dialog")
    ctx.shot("german-start-scaled")
    wine.press_until(start, "Return", lambda: bool(wine.windows("^Ersetzen")) or proc.poll() is not None)
    for index in range(len(NAMES)):
        prompt = wine.wait_window("^Ersetzen", gui.WINDOW_TIMEOUT, proc)
        if prompt is None:
            problems.append(f"no German replace prompt for file {index + 1}")
            break
        check_name(problems, prompt, "Ersetzen bestätigen", "replace prompt")
        answer(ctx, proc, prompt, "alt+j", problems, "german-replace-scaled" if index == 0 else None)
    box = wine.wait_window("^Fehler$", gui.WINDOW_TIMEOUT, proc)
    if box is None:
        problems.append("no summary box titled \"Fehler\"")
    else:
        wine.press_until(box, "Return", lambda: not wine.windows("^Fehler$"))
        wine.press_until(start, "Return", lambda: proc.poll() is not None)
    gui.expect_code(problems, wine.wait_exit(proc, gui.EXIT_TIMEOUT), 3)
    expect_files(problems, dest, {name: "new" for name in NAMES})
    tally.record("German: translated captions, accelerators and summary box", problems)


def hebrew(ctx, tally):
    """The Hebrew translation (Windows-1255, Wine run with a Hebrew locale so
    that its ANSI code page is 1255): the start dialog shows the translated
    caption, mirrored; Cancel exits 255."""
    payload, dest = prepare(ctx, "hebrew")
    env = {"LANG": "he_IL.UTF-8", "LC_ALL": "he_IL.UTF-8"}
    proc, start = start_install(ctx, "hebrew", payload, dest, [], "Kestro", extra=messages("he"),
                                   env=env)
    problems = []
    if start is None:
        problems.append("no start dialog with the Hebrew caption")
        wine.wait_exit(proc, 1)
    else:
        check_name(problems, start, "ארכיון Kestro מחלץ עצמי", "start dialog")
        time.sleep(0.5)
        ctx.shot("hebrew-start-rtl")
        wine.press_until(start, "Escape", lambda: proc.poll() is not None)
        gui.expect_code(problems, wine.wait_exit(proc, gui.EXIT_TIMEOUT), 255)
    tally.record("Hebrew: translated caption, right-to-left start dialog, Cancel exits 255", problems)


SCENARIOS = [each_answer, to_all, rename, cancel, german, hebrew]


def main(argv):
    ctx = gui.Context(argv[0], suite="prompts")
    tally = kit.run_suite("installer (prompts)", SCENARIOS, ctx, argv[1:], wine.keep_server)
    for path in ctx.shots:
        print(f"screenshot: {path}")
    return tally.finish()


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
