#!/usr/bin/env python3
"""The installer module's replace and rename prompts under Wine, answered
like a user with the buttons' accelerator keys: a script with Overwrite=0
and a destination that already holds every file of the payload.

    installer_prompts.py WIN_BUILD_DIR [SCENARIO...] [--skip=SCENARIO...]

Screenshots go to WIN_BUILD_DIR/artefacts/."""
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys
import time

import dialog_inspect as dialog
import installer_gui as gui
import installer_kit as kit
import wine_driver as wine

REPLACE = "^Confirm file replace$"
NEXT_VOLUME = "^Next volume is required$"
GOLDEN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "golden")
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


def volume_set(ctx, name):
    """A three-volume installer run with /s in its own folder, which it
    extracts into (it has no script): the module with the golden set's first
    volume behind it, and the two others under the names the module derives
    (setup.part2.tav, setup.part3.tav). split.txt runs through all three."""
    folder = kit.reset_folder(ctx.path("volumes-" + name))
    with open(os.path.join(folder, "setup.part1.exe"), "wb") as out:
        for part in (ctx.tools.module, os.path.join(GOLDEN, "vol_new.part1.tav")):
            with open(part, "rb") as f:
                out.write(f.read())
    for number in (2, 3):
        target = os.path.join(folder, f"setup.part{number}.tav")
        shutil.copyfile(os.path.join(GOLDEN, f"vol_new.part{number}.tav"), target)
        os.chmod(target, 0o644)
    return folder


def expect_volume_files(problems, folder, present):
    """The set's files as the golden manifest has them, or absent."""
    with open(os.path.join(GOLDEN, "manifest.json")) as f:
        tree = json.load(f)["cases"]["volume_new_names"]["expect"]["tree"]
    for file, entry in tree.items():
        content = read(os.path.join(folder, file))
        if file not in present:
            if content is not None:
                problems.append(f"{file} is there, expected absent")
        elif content is None or hashlib.sha256(content).hexdigest() != entry["sha256"]:
            problems.append(f"{file}: {'missing' if content is None else 'wrong content'}")


def start_volume_set(folder):
    """Starts the set's installer silently; returns (process, the
    next-volume prompt or None, problems)."""
    proc = wine.start([os.path.join(folder, "setup.part1.exe"), "/s"], cwd=folder)
    prompt = wine.wait_window(NEXT_VOLUME, gui.WINDOW_TIMEOUT, proc)
    return proc, prompt, [] if prompt is not None else ["no next-volume prompt"]


def next_volume(ctx, tally):
    """A missing volume brings the next-volume prompt up. Given the place
    where the volume is, the extraction goes on there (the volume after it
    is looked for beside it); Cancel breaks it: message 119, the entry that
    ran on is not left half-written, and the run ends with exit code 3 once
    the summary box and the dialog are closed."""
    folder = volume_set(ctx, "found")
    moved = kit.reset_folder(os.path.join(folder, "moved"))
    for number in (2, 3):
        os.rename(os.path.join(folder, f"setup.part{number}.tav"),
                  os.path.join(moved, f"setup.part{number}.tav"))
    proc, prompt, problems = start_volume_set(folder)
    if prompt is not None:
        ctx.shot("next-volume")
        # The expected name stands selected in the field: typing replaces it.
        wine.type_text(prompt, wine.win_path(os.path.join(moved, "setup.part2.tav")))
        answer(ctx, proc, prompt, "Return", problems)
    gui.expect_code(problems, wine.wait_exit(proc, gui.EXIT_TIMEOUT), 0)
    expect_volume_files(problems, folder, {"a.txt", "split.txt", "c.txt"})
    tally.record("next-volume prompt: the volume found where the user points, exit 0", problems)

    folder = volume_set(ctx, "cancel")
    os.remove(os.path.join(folder, "setup.part2.tav"))
    proc, prompt, problems = start_volume_set(folder)
    if prompt is not None:
        answer(ctx, proc, prompt, "Escape", problems)
        box = wine.wait_window("^Error$", gui.WINDOW_TIMEOUT, proc)
        if box is None:
            problems.append("no summary box after the cancelled prompt")
        else:
            wine.press_until(box, "Return", lambda: not wine.windows("^Error$"))
            dialog = wine.wait_window(".", 10, proc)
            if dialog is not None:
                wine.press_until(dialog, "Return", lambda: proc.poll() is not None)
    gui.expect_code(problems, wine.wait_exit(proc, gui.EXIT_TIMEOUT), 3)
    expect_volume_files(problems, folder, {"a.txt"})
    tally.record("next-volume prompt: Cancel breaks the extraction, exit 3, "
                 "nothing half-written", problems)


START = "STARTDLG"
IDC_START_TEXT = 103  # src/res/dialog_ids.h: the text area, the log after Install
IDC_BUTTON_OK = 1
REPLACE_DIALOG = "REPLACEFILEDLG"
IDC_REPLACE_NAME = 101
IDC_REPLACE_OLD_SIZE, IDC_REPLACE_NEW_SIZE = 104, 105
IDC_REPLACE_OLD_DATE, IDC_REPLACE_NEW_DATE = 106, 107
HEBREW_ENV = {"LANG": "he_IL.UTF-8", "LC_ALL": "he_IL.UTF-8"}
# Pixels a scaled control may be off from the English one scaled: the sizes
# are whole pixels before and after, and the frame is measured to one pixel.
SCALE_SLACK = 3

_english_start = []


def messages(language):
    return ["--messages", os.path.join(dialog.TRANSLATIONS, language + ".txt")]


def check_name(problems, window, wanted, what):
    shown = wine.window_name(window)
    if shown != wanted:
        problems.append(f"{what}: caption {shown!r}, expected {wanted!r}")


def english_start(ctx):
    """The start dialog as the prompts' installer shows it without a
    translation (inspected once per run, then Cancel); None when it did
    not show."""
    if not _english_start:
        payload, dest = prepare(ctx, "english")
        caption = dialog.template(START)[0]
        proc, start = start_install(ctx, "english", payload, dest, ["Overwrite=0"],
                                    "^" + re.escape(caption) + "$")
        shown = start and dialog.inspect(ctx.tools, caption, ctx.path("english-start.txt"))
        if start is not None:
            wine.press_until(start, "Escape", lambda: proc.poll() is not None)
        wine.wait_exit(proc, gui.EXIT_TIMEOUT)
        _english_start.append(shown)
    return _english_start[0]


def check_texts(problems, shown, translation, language, name=START):
    """Every control of the dialog name that has a text in the template
    shows the translation of that text; the caption too."""
    caption, controls = dialog.template(name)
    wanted = translation.dialog_text(name, caption)
    if shown.caption != wanted:
        problems.append(f"{language}: caption {shown.caption!r}, expected {wanted!r}")
    pairs = dialog.template_children(shown, controls)
    if pairs is None:
        problems.append(f"{language}: controls {shown.children} do not follow the template "
                        f"of {name}")
        return
    for control, child in pairs:
        if not control.text:
            continue
        wanted = translation.dialog_text(name, control.text)
        if wanted is None:
            problems.append(f"{language}.txt does not translate {control.text!r}")
        elif child.text != wanted:
            problems.append(f"{language}: control {child.id} ({child.cls}) shows {child.text!r}, "
                            f"expected {wanted!r}")
        if not child.visible:
            problems.append(f"{language}: control {child.id} ({child.text!r}) is hidden")


def check_default_text(problems, shown, translation, language):
    """No browser under Wine: the start dialog's text area shows the default
    text (strings 150 to 155, joined by blanks) as plain text."""
    english = dialog.strings()
    default = " ".join(translation.string(english[i]) for i in range(150, 156))
    area = shown.control(IDC_START_TEXT)
    if area is None or dialog.words(area.text) != dialog.words(default):
        problems.append(f"{language}: the text area shows {area and area.text!r}, expected the "
                        f"words of {default!r}")


def check_replace_prompt(problems, shown, translation, language, name):
    """The replace prompt's template texts translated; the sizes end in the
    translated "bytes" (string 128), the dates start with "modified on"
    (string 129), and the file name is shown."""
    check_texts(problems, shown, translation, language, REPLACE_DIALOG)
    english = dialog.strings()
    for control_id, content in ((IDC_REPLACE_OLD_SIZE, old_content(name)),
                                (IDC_REPLACE_NEW_SIZE, new_content(name))):
        child = shown.control(control_id)
        wanted = f"{len(content)} {translation.string(english[128])}"
        if child is None or child.text != wanted:
            problems.append(f"{language}: size {child and child.text!r}, expected {wanted!r}")
    for control_id in (IDC_REPLACE_OLD_DATE, IDC_REPLACE_NEW_DATE):
        child = shown.control(control_id)
        wanted = translation.string(english[129]) + " "
        if child is None or not child.text.startswith(wanted):
            problems.append(f"{language}: date {child and child.text!r}, expected {wanted!r}...")
    child = shown.control(IDC_REPLACE_NAME)
    if child is None or not child.text.endswith(name):
        problems.append(f"{language}: file name {child and child.text!r}, expected {name!r}")


def check_layout(problems, shown, english, translation, language):
    """The dialog and every control are the English ones scaled by the size
    entry, and placed as in the English dialog (seen from the right edge
    when the dialog is mirrored). The bitmap keeps the bitmap's size."""
    x, y = translation.scale(START)
    near = lambda got, want: abs(got - want) <= SCALE_SLACK
    if not (near(shown.width(), english.width() * x / 100) and
            near(shown.height(), english.height() * y / 100)):
        problems.append(f"{language}: client area {shown.width()}x{shown.height()}, English "
                        f"{english.width()}x{english.height()} scaled by {x}%x{y}%")
    controls = dialog.template(START)[1]
    pairs, english_pairs = (dialog.template_children(w, controls) for w in (shown, english))
    if pairs is None or english_pairs is None:
        problems.append(f"{language}: controls do not follow the template")
        return
    for (control, child), (_, base) in zip(pairs, english_pairs):
        # The bitmap's static takes the bitmap's size, so only its place
        # scales; a closed combo box is as high as its font makes it.
        compared = 2 if "SS_BITMAP" in control.style else 4
        fixed_height = control.cls == "COMBOBOX"
        if shown.mirrored():
            left = shown.client[2] - child.screen[2]
        else:
            left = child.screen[0] - shown.client[0]
        got = (left, child.screen[1] - shown.client[1], child.width(), child.height())
        base_left = base.screen[0] - english.client[0]
        base_top = base.screen[1] - english.client[1]
        want = (base_left * x / 100, base_top * y / 100, base.width() * x / 100,
                base.height() if fixed_height else base.height() * y / 100)
        if not all(near(g, w) for g, w in zip(got[:compared], want[:compared])):
            problems.append(f"{language}: control {child.id} ({child.cls} {child.text[:20]!r}) at "
                            f"{got} (from the {'right' if shown.mirrored() else 'left'}), "
                            f"expected {tuple(round(w) for w in want)}")


def check_log(problems, shown, translation, extracted, damaged):
    """After the run the text area holds the translated log lines: one
    "Extracting NAME" per extracted file and the CRC error of the damaged
    one (which was extracted too); button 1 has become Close."""
    log = shown.control(IDC_START_TEXT)
    lines = [] if log is None else log.text.replace("\r\n", "\n").replace("\r", "\n").split("\n")
    wanted = [translation.string("Extracting %s") % name for name in extracted]
    wanted.append(translation.string("CRC failed in %s") % damaged)
    for line in wanted:
        if line not in (shown_line.strip() for shown_line in lines):
            problems.append(f"log line {line!r} missing from the log {lines}")
    button = shown.control(IDC_BUTTON_OK)
    close = translation.string("Close")
    if button is None or button.text != close:
        problems.append(f"button 1 shows {button and button.text!r}, expected {close!r}")


def german(ctx, tally):
    """The German translation (Windows-1252): the start dialog (no Title in
    the script) shows the translated caption and control texts, is the
    English dialog scaled by the size entry; the replace prompt with its
    translated caption answered by the translated accelerator of "&Ja"; the
    summary box titled "Fehler" (string 126) after a damaged file; the log
    then holds translated lines and button 1 reads "Schließen"; exit 3."""
    english = english_start(ctx)
    translation = dialog.Translation("de", "cp1252")
    caption = translation.dialog_text(START, dialog.template(START)[0])
    payload, dest = prepare(ctx, "german")
    needle = b"DAMAGED DATA " * 400
    damaged = "zz-damaged.bin"
    kit.write_file(os.path.join(payload, damaged), needle)
    installer = kit.make_installer(ctx.tools, ctx.path("german.exe"), payload,
                                   [f"Path={wine.win_path(dest)}", "Overwrite=0"], level="-m0",
                                   extra=messages("de"))
    kit.flip_byte_of(installer, needle, offset=2000)
    proc = wine.start([installer])
    start = wine.wait_window("Kestro-Archiv$", gui.WINDOW_TIMEOUT, proc)
    problems = []
    title = "German: translated start dialog, scaled, captions, accelerators, log and summary box"
    if english is None:
        problems.append("the English start dialog could not be inspected")
    if start is None:
        problems.append("no start dialog with the German caption")
        wine.wait_exit(proc, 1)
        tally.record(title, problems)
        return
    check_name(problems, start, "Selbstentpackendes Kestro-Archiv", "start dialog")
    shown = dialog.inspect(ctx.tools, caption, ctx.path("german-start.txt"))
    if shown is None:
        problems.append("the German start dialog could not be inspected")
    else:
        check_texts(problems, shown, translation, "German")
        check_default_text(problems, shown, translation, "German")
        if english is not None:
            check_layout(problems, shown, english, translation, "German")
    ctx.shot("german-start-scaled")
    wine.press_until(start, "Return", lambda: bool(wine.windows("^Ersetzen")) or proc.poll() is not None)
    for index in range(len(NAMES)):
        prompt = wine.wait_window("^Ersetzen", gui.WINDOW_TIMEOUT, proc)
        if prompt is None:
            problems.append(f"no German replace prompt for file {index + 1}")
            break
        check_name(problems, prompt, "Ersetzen bestätigen", "replace prompt")
        if index == 0:
            replace = dialog.inspect(ctx.tools, wine.window_name(prompt),
                                     ctx.path("german-replace.txt"), wait_ms=2000)
            if replace is None:
                problems.append("the German replace prompt could not be inspected")
            else:
                check_replace_prompt(problems, replace, translation, "German", NAMES[0])
        answer(ctx, proc, prompt, "alt+j", problems, "german-replace-scaled" if index == 0 else None)
    box = wine.wait_window("^Fehler$", gui.WINDOW_TIMEOUT, proc)
    if box is None:
        problems.append("no summary box titled \"Fehler\"")
    else:
        wine.press_until(box, "Return", lambda: not wine.windows("^Fehler$"))
        after = dialog.inspect(ctx.tools, caption, ctx.path("german-log.txt"), wait_ms=2000)
        if after is None:
            problems.append("the German start dialog could not be inspected after the run")
        else:
            check_log(problems, after, translation, NAMES + [damaged], damaged)
        ctx.shot("german-log")
        wine.press_until(start, "Return", lambda: proc.poll() is not None)
    gui.expect_code(problems, wine.wait_exit(proc, gui.EXIT_TIMEOUT), 3)
    expect_files(problems, dest, {name: "new" for name in NAMES})
    tally.record(title, problems)


def hebrew(ctx, tally):
    """The Hebrew translation (Windows-1255, Wine run with a Hebrew locale so
    that its ANSI code page is 1255): the start dialog is mirrored (the
    English one is not), shows the translated caption and control texts,
    each control placed from the right edge as the English one from the
    left, scaled by the size entry; Cancel exits 255."""
    english = english_start(ctx)
    translation = dialog.Translation("he", "cp1255")
    caption = translation.dialog_text(START, dialog.template(START)[0])
    payload, dest = prepare(ctx, "hebrew")
    proc, start = start_install(ctx, "hebrew", payload, dest, [], "Kestro", extra=messages("he"),
                                env=HEBREW_ENV)
    problems = []
    if english is None:
        problems.append("the English start dialog could not be inspected")
    elif english.mirrored():
        problems.append("the English start dialog has the right-to-left layout")
    if start is None:
        problems.append("no start dialog with the Hebrew caption")
        wine.wait_exit(proc, 1)
    else:
        check_name(problems, start, caption, "start dialog")
        shown = dialog.inspect(ctx.tools, caption, ctx.path("hebrew-start.txt"), env=HEBREW_ENV)
        if shown is None:
            problems.append("the Hebrew start dialog could not be inspected")
        else:
            if not shown.mirrored():
                problems.append(f"the Hebrew start dialog is not mirrored (extended style "
                                f"{shown.exstyle:#x})")
            check_texts(problems, shown, translation, "Hebrew")
            check_default_text(problems, shown, translation, "Hebrew")
            if english is not None:
                check_layout(problems, shown, english, translation, "Hebrew")
        ctx.shot("hebrew-start-rtl")
        wine.press_until(start, "Escape", lambda: proc.poll() is not None)
        gui.expect_code(problems, wine.wait_exit(proc, gui.EXIT_TIMEOUT), 255)
    tally.record("Hebrew: mirrored start dialog with translated texts, scaled; Cancel exits 255",
                 problems)


SCENARIOS = [each_answer, to_all, rename, cancel, next_volume, german, hebrew]


def main(argv):
    return gui.run_gui_suite("installer (prompts)", SCENARIOS,
                             gui.Context(argv[0], suite="prompts"), argv[1:])


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
