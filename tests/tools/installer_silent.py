#!/usr/bin/env python3
"""The installer module run silently (/s) under Wine: what it extracts, its
exit codes, the programs it starts, TempMode, Delete, SavePath and
shortcuts.

    installer_silent.py WIN_BUILD_DIR [SCENARIO...] [--skip=SCENARIO...]

A silent run that ends with errors shows the summary box "Error" and keeps
the start dialog open with its Close button; the checks close both with the
keyboard and read the exit code after that."""
import os
import shutil
import sys
import time

import installer_kit as kit
import wine_driver as wine

RUN_TIMEOUT = 40
ERROR_TITLE = "^Error$"


class Context:
    def __init__(self, win_build):
        self.tools = kit.Tools(win_build)
        self.work = kit.reset_folder(os.path.join(self.tools.win_build, "e2e-work", "silent"))
        self.payload = kit.sample_payload(os.path.join(self.work, "payload"))

    def path(self, *parts):
        return os.path.join(self.work, *parts)


def run_silent(installer, args=("/s",), env=None, title=None, expect_error_box=False,
               dialog_stays=True):
    """Runs an installer to its end; returns (exit code, problems). With
    expect_error_box the summary box must appear: it is confirmed, then the
    start dialog (title: a regular expression) is closed with its Close
    button, the default button; unless dialog_stays is false: then the run
    must end with the box. Without expect_error_box, a box that appears is
    a problem (and is closed so that the run ends)."""
    problems = []
    proc = wine.start([installer, *args], env=env)
    box = wine.wait_window(ERROR_TITLE, RUN_TIMEOUT, proc)
    if box is None:
        if expect_error_box:
            problems.append("no summary box titled \"Error\" appeared")
        code = wine.wait_exit(proc, RUN_TIMEOUT)
        return code, problems
    if not expect_error_box:
        problems.append("an \"Error\" box appeared")
    if not wine.press_until(box, "Return", lambda: not wine.windows(ERROR_TITLE)):
        problems.append("the \"Error\" box did not close on Enter")
    if not dialog_stays:
        return wine.wait_exit(proc, RUN_TIMEOUT), problems
    dialog = wine.wait_window(title or ".", 10, proc)
    if dialog is None:
        problems.append("the start dialog is not shown after the summary box")
    else:
        wine.press_until(dialog, "Return", lambda: proc.poll() is not None)
    code = wine.wait_exit(proc, RUN_TIMEOUT)
    return code, problems


def expect_code(problems, code, wanted):
    if code is None:
        problems.append(f"the installer did not end within {RUN_TIMEOUT} s (killed)")
    elif code != wanted:
        problems.append(f"exit code {code}, expected {wanted}")


# --- Scenarios -------------------------------------------------------------

def extracts_everything(ctx, tally):
    """Every file and folder comes out byte-exact and the exit code is 0:
    packed, solid, and stored as Windows 98 sees it."""
    variants = [("packed", "-m3", (), "win7"), ("solid", "-m5", ("-s",), "win7"),
                ("stored on Windows 98", "-m0", (), "win98")]
    for label, level, extra, version in variants:
        dest = ctx.path("dest-" + level.strip("-") + "".join(extra))
        installer = kit.make_installer(ctx.tools, ctx.path(f"plain{level}{''.join(extra)}.exe"),
                                       ctx.payload, ["Title=TavTest plain", f"Path={wine.win_path(dest)}"],
                                       level=level, extra=extra)
        if version != "win7":
            wine.set_version(version)
        try:
            code, problems = run_silent(installer)
        finally:
            if version != "win7":
                wine.set_version("win7")
        expect_code(problems, code, 0)
        problems += kit.compare_trees(ctx.payload, dest)
        tally.record(f"{label}: every file extracted, exit 0", problems)


def split_installer(ctx, tally):
    """An installer split into volumes (tavpack -v): the module, the script
    and the first files in the first volume, stored files running on into
    the next ones. Run silently from the first volume, every file comes
    out and the exit code is 0, with the volumes named either way."""
    size = os.path.getsize(ctx.tools.module) + 40000
    variants = [("new names", (), "setup.part1.exe", ["setup.part2.tav", "setup.part3.tav"]),
                ("old names", ("--old-volume-names",), "setup.exe", ["setup.t00", "setup.t01"])]
    for label, extra, first, more in variants:
        folder = kit.reset_folder(ctx.path("split-" + label.split()[0]))
        dest = ctx.path("dest-split-" + label.split()[0])
        kit.make_installer(ctx.tools, os.path.join(folder, "setup.exe"), ctx.payload,
                           ["Title=TavTest split", f"Path={wine.win_path(dest)}"],
                           level="-m0", extra=("-v", str(size), *extra))
        problems = [f"no volume {name}" for name in [first] + more
                    if not os.path.isfile(os.path.join(folder, name))]
        if not problems:
            code, problems = run_silent(os.path.join(folder, first))
            expect_code(problems, code, 0)
            problems += kit.compare_trees(ctx.payload, dest)
        tally.record(f"split installer, {label}: {first}, {', '.join(more)}...: "
                     "every file extracted, exit 0", problems)


def module_without_archive(ctx, tally):
    """The bare module: "unknown format" is logged, nothing is extracted,
    the summary box shows, exit code 1."""
    code, problems = run_silent(ctx.tools.module, expect_error_box=True)
    expect_code(problems, code, 1)
    tally.record("module without an archive exits 1 after the summary box", problems)


def damaged_file(ctx, tally):
    """A stored file with one data byte flipped fails its CRC: exit code 3,
    the other files are still extracted."""
    payload = kit.reset_folder(ctx.path("payload-damaged"))
    needle = b"DAMAGE-ME " * 500
    kit.write_file(os.path.join(payload, "b-damaged.bin"), needle)
    kit.write_file(os.path.join(payload, "a-good.txt"), b"good file\n")
    kit.write_file(os.path.join(payload, "c-good.txt"), b"another good file\n")
    dest = ctx.path("dest-damaged")
    installer = kit.make_installer(ctx.tools, ctx.path("damaged.exe"), payload,
                                   ["Title=TavTest damaged", f"Path={wine.win_path(dest)}"],
                                   level="-m0")
    kit.flip_byte_of(installer, needle, offset=1234)
    code, problems = run_silent(installer, title="^TavTest damaged$", expect_error_box=True)
    expect_code(problems, code, 3)
    for name in ("a-good.txt", "c-good.txt"):
        if not os.path.isfile(os.path.join(dest, name)):
            problems.append(f"{name} was not extracted")
    tally.record("damaged stored file: summary box, exit 3", problems)


def create_error(ctx, tally):
    """A name the system cannot create ("?" in it): "Cannot create" is
    logged, the file comes out under a cleaned name, exit code 9."""
    payload = kit.reset_folder(ctx.path("payload-create"))
    kit.write_file(os.path.join(payload, "ok.txt"), b"fine\n")
    kit.write_file(os.path.join(payload, "what?.txt"), b"a name Windows refuses\n")
    dest = ctx.path("dest-create")
    installer = kit.make_installer(ctx.tools, ctx.path("create.exe"), payload,
                                   ["Title=TavTest create", f"Path={wine.win_path(dest)}"])
    code, problems = run_silent(installer, title="^TavTest create$", expect_error_box=True)
    expect_code(problems, code, 9)
    if not os.path.isfile(os.path.join(dest, "ok.txt")):
        problems.append("ok.txt was not extracted")
    tally.record("uncreatable name: summary box, exit 9", problems)


def destination_not_accessible(ctx, tally):
    """A destination that cannot be made (a file stands where a folder of
    its path should be): a box "Error", the run ends with exit code 1 and
    starts no Setup."""
    blocker = ctx.path("blocker")
    kit.write_file(blocker, b"a file, not a folder\n")
    log = ctx.path("inaccessible-probe.log")
    installer = kit.make_installer(ctx.tools, ctx.path("inaccessible.exe"), ctx.payload, [
        "Title=TavTest inaccessible", f"Path={wine.win_path(blocker)}\\sub",
        f"Setup={wine.win_path(ctx.tools.probe)} inaccessible"])
    code, problems = run_silent(installer, env=kit.probe_env(log), expect_error_box=True,
                                dialog_stays=False)
    expect_code(problems, code, 1)
    time.sleep(0.5)
    if kit.read_probe_log(log):
        problems.append("Setup ran although the destination was not accessible")
    tally.record("destination not accessible: box, exit 1, no Setup", problems)


def overwrite_modes(ctx, tally):
    """Overwrite=1 replaces an existing file, a read-only one too, without
    asking; Overwrite=2 keeps existing files without asking. (c.txt is new
    in both runs: a run that skips every file has extracted nothing, which
    exits 1.)"""
    payload = kit.reset_folder(ctx.path("payload-overwrite"))
    kit.write_file(os.path.join(payload, "a.txt"), b"new a\n")
    kit.write_file(os.path.join(payload, "b.txt"), b"new b\n")
    kit.write_file(os.path.join(payload, "c.txt"), b"new c\n")
    for mode, kept in (("1", False), ("2", True)):
        dest = kit.reset_folder(ctx.path(f"dest-overwrite-{mode}"))
        kit.write_file(os.path.join(dest, "a.txt"), b"old a\n")
        kit.write_file(os.path.join(dest, "b.txt"), b"old b\n")
        os.chmod(os.path.join(dest, "b.txt"), 0o444)
        installer = kit.make_installer(ctx.tools, ctx.path(f"overwrite-{mode}.exe"), payload, [
            "Title=TavTest overwrite", f"Path={wine.win_path(dest)}", f"Overwrite={mode}"])
        code, problems = run_silent(installer)
        expect_code(problems, code, 0)
        for name in ("a.txt", "b.txt"):
            with open(os.path.join(dest, name), "rb") as f:
                data = f.read()
            want = b"old" if kept else b"new"
            if not data.startswith(want):
                problems.append(f"{name} holds {data!r}, expected the {want.decode()} content")
        if not os.path.isfile(os.path.join(dest, "c.txt")):
            problems.append("the new file c.txt was not extracted")
        tally.record(f"Overwrite={mode}: existing files {'kept' if kept else 'replaced'}, no prompt",
                     problems)
        os.chmod(os.path.join(dest, "b.txt"), 0o644)


def nothing_extracted(ctx, tally):
    """An archive with a script but no entries: nothing is extracted, which
    records 1 without a message, so no box shows and Setup still runs."""
    payload = kit.reset_folder(ctx.path("payload-empty"))
    dest = ctx.path("dest-empty")
    log = ctx.path("empty-probe.log")
    installer = kit.make_installer(ctx.tools, ctx.path("empty.exe"), payload,
                                   ["Title=TavTest empty", f"Path={wine.win_path(dest)}",
                                    f"Setup={wine.win_path(ctx.tools.probe)} empty-archive"])
    code, problems = run_silent(installer, env=kit.probe_env(log))
    expect_code(problems, code, 1)
    runs = kit.wait_probe_done(log, 1, 10)
    if len(runs) != 1 or "empty-archive" not in runs[0].args:
        problems.append(f"Setup ran {len(runs)} times, expected once")
    tally.record("archive without entries: exit 1, no box, Setup runs", problems)


def tempmode_declined(ctx, tally):
    """TempMode with a question, answered No: exit 255, nothing extracted,
    no Setup. (Without /s TempMode makes the run automatic; the question
    is the only window the user sees.)"""
    log = ctx.path("declined-probe.log")
    installer = kit.make_installer(ctx.tools, ctx.path("tempmode-declined.exe"), ctx.payload,
                                   ["Title=TavTest declined",
                                    "TempMode=Install the test payload?@TavTest question",
                                    "Setup=probe.exe declined"])
    before = set(temp_folders())
    proc = wine.start([installer], env=kit.probe_env(log))
    problems = []
    box = wine.wait_window("^TavTest question$", RUN_TIMEOUT, proc)
    if box is None:
        problems.append("the TempMode question did not appear")
    else:
        wine.press_until(box, "n", lambda: proc.poll() is not None)
    code = wine.wait_exit(proc, RUN_TIMEOUT)
    expect_code(problems, code, 255)
    created = set(temp_folders()) - before
    if created:
        problems.append(f"temporary folders left: {sorted(created)}")
    if kit.read_probe_log(log):
        problems.append("Setup ran after the question was declined")
    tally.record("TempMode question declined: exit 255, no Setup", problems)


def temp_root():
    code, out = wine.run(["cmd", "/c", "echo %TEMP%"])
    return wine.host_path(out.strip().splitlines()[-1].strip())


_temp = []


def temp_folders():
    if not _temp:
        _temp.append(temp_root())
    root = _temp[0]
    return [n for n in os.listdir(root) if n.lower().startswith("tavsfx")] if os.path.isdir(root) else []


def setup_program(ctx, tally):
    """Setup sees "sfxname", the script's arguments followed by the command
    line's tail, and the destination as its current folder; a Presetup
    program runs before the extraction and is waited for; Presetup naming
    a program without ".exe" finds it, and one naming nothing is skipped."""
    payload = kit.reset_folder(ctx.path("payload-setup"))
    shutil.copy(ctx.tools.probe, os.path.join(payload, "probe.exe"))
    kit.write_file(os.path.join(payload, "marker.txt"), b"extracted\n")
    dest = ctx.path("dest setup with blanks")
    log = ctx.path("setup-probe.log")
    outside_probe = wine.win_path(ctx.tools.probe)
    installer = kit.make_installer(ctx.tools, ctx.path("setup.exe"), payload, [
        "Title=TavTest setup",
        f"Path={wine.win_path(dest)}",
        f"Presetup={outside_probe} presetup-first --sleep=1500 --look=marker.txt",
        f"Presetup={outside_probe[:-4]} presetup-second --look=marker.txt",
        "Presetup=Z:\\no\\such\\program.exe never",
        "Setup=probe.exe setup-arg \"two words\" --look=marker.txt",
    ])
    if os.path.isdir(dest):
        shutil.rmtree(dest)
    code, problems = run_silent(installer, args=("/s", "tail-1", "tail-2"), env=kit.probe_env(log))
    expect_code(problems, code, 0)
    runs = kit.wait_probe_done(log, 3, 15)
    by_role = {}
    for run in runs:
        for role in ("presetup-first", "presetup-second", "setup-arg", "never"):
            if run.args.startswith(role):
                by_role[role] = run
    if "never" in by_role:
        problems.append("a Presetup program that does not exist was started")
    first, second, setup = (by_role.get(r) for r in ("presetup-first", "presetup-second", "setup-arg"))
    tail = "/s tail-1 tail-2"
    sfxname = wine.win_path(installer)
    for role, run in (("presetup-first", first), ("presetup-second", second), ("setup", setup)):
        if run is None:
            problems.append(f"{role} did not run")
            continue
        if not run.done:
            problems.append(f"{role} did not finish")
        if run.get("sfxname", "").lower() != sfxname.lower():
            problems.append(f"{role}: sfxname is {run.get('sfxname')!r}, expected {sfxname!r}")
        if not run.args.endswith(tail):
            problems.append(f"{role}: arguments {run.args!r} do not end with the tail {tail!r}")
        if run.get("cwd", "").rstrip("\\").lower() != wine.win_path(dest).lower():
            problems.append(f"{role}: current folder {run.get('cwd')!r}, expected the destination")
    if setup is not None:
        if setup.args != f'setup-arg "two words" --look=marker.txt {tail}':
            problems.append(f"setup: arguments {setup.args!r}")
        if setup.get("look") != "marker.txt:1":
            problems.append("setup did not see the extracted files")
    for role, run in (("presetup-first", first), ("presetup-second", second)):
        if run is not None and run.get("look") != "marker.txt:0":
            problems.append(f"{role} saw extracted files: it did not run before the extraction")
    if first and second and setup:
        # Each program waited for: its "done" precedes the next one's start.
        if not first.line_of.get("done", 1 << 30) < second.line_of["start"]:
            problems.append("the first Presetup was not waited for")
        if not second.line_of.get("done", 1 << 30) < setup.line_of["start"]:
            problems.append("the second Presetup was not waited for")
    problems += kit.compare_trees(payload, dest)
    tally.record("Setup and Presetup: arguments, tail, sfxname, folder, waiting", problems)


def tempmode_setup(ctx, tally):
    """TempMode: extraction into a fresh %TEMP%\\TavSFXn, Setup started
    there and waited for, the folder removed when it has ended."""
    payload = kit.reset_folder(ctx.path("payload-temp"))
    shutil.copy(ctx.tools.probe, os.path.join(payload, "probe.exe"))
    kit.write_file(os.path.join(payload, "data", "file.txt"), b"temporary\n")
    log = ctx.path("temp-probe.log")
    installer = kit.make_installer(ctx.tools, ctx.path("tempmode.exe"), payload, [
        "Title=TavTest temp", "TempMode", "Setup=probe.exe temp-setup --sleep=2000 --look=data\\file.txt"])
    before = set(temp_folders())
    code, problems = run_silent(installer, env=kit.probe_env(log))
    expect_code(problems, code, 0)
    runs = kit.read_probe_log(log)
    # Read at once: when the installer has ended, a Setup that was waited
    # for has finished already.
    if len(runs) != 1:
        problems.append(f"Setup ran {len(runs)} times")
    else:
        run = runs[0]
        if not run.done:
            problems.append("the installer ended before its Setup program (not waited for)")
        cwd = run.get("cwd", "")
        leaf = cwd.rstrip("\\").rsplit("\\", 1)[-1]
        if not leaf.lower().startswith("tavsfx"):
            problems.append(f"Setup ran in {cwd!r}, not in a TavSFX folder")
        elif os.path.exists(wine.host_path(cwd)):
            problems.append(f"the temporary folder {cwd} was not removed")
        if run.get("look") != "data\\file.txt:1":
            problems.append("Setup did not see the extracted files")
    left = set(temp_folders()) - before
    if left:
        problems.append(f"temporary folders left: {sorted(left)}")
    tally.record("TempMode: Setup waited for, temporary folder removed", problems)


def delete_command(ctx, tally):
    """Delete removes matching files and a named folder with its contents
    from the destination before extracting; at a drive root, a wildcard
    never removes a folder."""
    payload = kit.reset_folder(ctx.path("payload-delete"))
    kit.write_file(os.path.join(payload, "new.txt"), b"new\n")
    dest = kit.reset_folder(ctx.path("dest-delete"))
    for name in ("old1.tmp", "old2.TMP", "keep.txt"):
        kit.write_file(os.path.join(dest, name), b"old\n")
    kit.write_file(os.path.join(dest, "oldfolder", "inner", "x.txt"), b"old\n")
    kit.write_file(os.path.join(dest, "keepfolder", "y.txt"), b"old\n")
    os.chmod(os.path.join(dest, "old1.tmp"), 0o444)
    installer = kit.make_installer(ctx.tools, ctx.path("delete.exe"), payload, [
        "Title=TavTest delete", f"Path={wine.win_path(dest)}", "Delete=*.tmp", "Delete=oldfolder"])
    code, problems = run_silent(installer)
    expect_code(problems, code, 0)
    left = sorted(os.listdir(dest))
    if left != ["keep.txt", "keepfolder", "new.txt"]:
        problems.append(f"destination holds {left}, expected keep.txt, keepfolder, new.txt")
    tally.record("Delete: files by mask and a folder by name", problems)

    # A drive whose root is a fresh folder: R:\ in the prefix.
    root = kit.reset_folder(ctx.path("drive-r"))
    link = os.path.join(wine.prefix(), "dosdevices", "r:")
    if os.path.lexists(link):
        os.remove(link)
    os.symlink(root, link)
    try:
        kit.write_file(os.path.join(root, "victim", "precious.txt"), b"keep me\n")
        kit.write_file(os.path.join(root, "victim2", "precious.txt"), b"keep me\n")
        installer = kit.make_installer(ctx.tools, ctx.path("delete-root.exe"), payload, [
            "Title=TavTest delete root", "Path=R:\\", "Delete=vict*", "Delete=*"])
        code, problems = run_silent(installer)
        expect_code(problems, code, 0)
        for name in ("victim", "victim2"):
            if not os.path.isfile(os.path.join(root, name, "precious.txt")):
                problems.append(f"the folder {name} below the drive root was deleted by a wildcard")
        if not os.path.isfile(os.path.join(root, "new.txt")):
            problems.append("new.txt was not extracted to the drive root")
        tally.record("Delete: no folder below a drive root by wildcard", problems)
    finally:
        os.remove(link)


SAVE_KEY = "HKCU\\Software\\Kestro SFX"


def save_path(ctx, tally):
    """SavePath writes the chosen folder under the default folder's name
    (":", "\\" and "/" as "%") and a later run reads it back."""
    default = ctx.path("dest-default")
    value_name = wine.win_path(default).replace(":", "%").replace("\\", "%").replace("/", "%")
    script = ["Title=TavTest savepath", "SavePath", f"Path={wine.win_path(default)}"]
    installer = kit.make_installer(ctx.tools, ctx.path("savepath.exe"), ctx.payload, script)
    wine.reg_delete_key(SAVE_KEY)
    try:
        code, problems = run_silent(installer)
        expect_code(problems, code, 0)
        stored = wine.reg_query(SAVE_KEY, value_name)
        if stored != wine.win_path(default):
            problems.append(f"remembered {stored!r} under {value_name!r}, expected the default folder")
        problems += kit.compare_trees(ctx.payload, default)
        tally.record("SavePath writes the destination to the registry", problems)

        remembered = ctx.path("dest-remembered")
        wine.reg_set(SAVE_KEY, value_name, wine.win_path(remembered))
        if os.path.isdir(default):
            shutil.rmtree(default)
        code, problems = run_silent(installer)
        expect_code(problems, code, 0)
        problems += kit.compare_trees(ctx.payload, remembered)
        if os.path.exists(default):
            problems.append("the default folder was used instead of the remembered one")
        tally.record("SavePath: a second run installs to the remembered folder", problems)
    finally:
        wine.reg_delete_key(SAVE_KEY)


def shortcuts(ctx, tally):
    """Shortcut writes links on the desktop, in the Start menu, its
    Programs folder and Startup, with target, arguments, description, icon
    and working folder."""
    import lnk
    payload = kit.reset_folder(ctx.path("payload-links"))
    shutil.copy(ctx.tools.probe, os.path.join(payload, "probe.exe"))
    kit.write_file(os.path.join(payload, "bin", "tool.exe"), b"MZ not really a program\n")
    dest = ctx.path("dest-links")
    target = wine.win_path(os.path.join(dest, "probe.exe"))
    tool = wine.win_path(os.path.join(dest, "bin", "tool.exe"))
    icon = wine.win_path(os.path.join(dest, "probe.exe"))
    folders = wine.special_folders()
    # (script fields, where the link must be, what it must hold)
    cases = [
        ("D, probe.exe --flag value, , Desktop link, tavtest-desktop, " + icon,
         os.path.join(folders["desktop"], "tavtest-desktop.lnk"),
         dict(target=target, arguments="--flag value", description="Desktop link", icon=icon,
              working_dir=wine.win_path(dest))),
        # "" in a script field is one quote: the source is "probe.exe" /quoted.
        ("s, \"\"probe.exe\"\" /quoted, TavTest Sub, Start menu link, tavtest-start.lnk, ",
         os.path.join(folders["start_menu"], "TavTest Sub", "tavtest-start.lnk"),
         dict(target=target, arguments=" /quoted", description="Start menu link", icon=None,
              working_dir=wine.win_path(dest))),
        ("P, bin\\tool.exe/x, TavTest Sub\\Deeper, Programs link, tavtest-programs, " + icon,
         os.path.join(folders["programs"], "TavTest Sub", "Deeper", "tavtest-programs.lnk"),
         dict(target=tool, arguments="/x", description="Programs link", icon=icon,
              working_dir=wine.win_path(os.path.join(dest, "bin")))),
        # An unknown kind letter puts the link on the desktop.
        ("X, probe.exe, , Unknown kind, tavtest-unknown-kind, ",
         os.path.join(folders["desktop"], "tavtest-unknown-kind.lnk"),
         dict(target=target, arguments=None, description="Unknown kind", icon=None,
              working_dir=wine.win_path(dest))),
        # No name: the target's own name with ".lnk" after it.
        ("t, probe.exe, , Startup link, , ",
         os.path.join(folders["startup"], "probe.exe.lnk"),
         dict(target=target, arguments=None, description="Startup link", icon=None,
              working_dir=wine.win_path(dest))),
    ]
    script = ["Title=TavTest shortcuts", f"Path={wine.win_path(dest)}"]
    script += [f"Shortcut={fields}" for fields, _, _ in cases]
    installer = kit.make_installer(ctx.tools, ctx.path("shortcuts.exe"), payload, script)
    cleanup = [where for _, where, _ in cases] + [
        os.path.join(folders["start_menu"], "TavTest Sub"),
        os.path.join(folders["programs"], "TavTest Sub")]
    remove_all(cleanup)
    try:
        code, problems = run_silent(installer)
        expect_code(problems, code, 0)
        tally.record("Shortcut installer exits 0", problems)
        for fields, where, want in cases:
            problems = []
            if not os.path.isfile(where):
                problems.append(f"no link at {where}")
            else:
                got = lnk.read(where)
                check_link(problems, got, want)
            tally.record(f"Shortcut={fields.split(',')[0]} -> {os.path.relpath(where, wine.user_folder())}",
                         problems)
    finally:
        remove_all(cleanup)


def check_link(problems, got, want):
    def same(a, b):
        return (a or "").rstrip("\\").lower() == (b or "").rstrip("\\").lower()
    if not same(got["target"], want["target"]):
        problems.append(f"target {got['target']!r}, expected {want['target']!r}")
    if (got["arguments"] or None) != want["arguments"]:
        problems.append(f"arguments {got['arguments']!r}, expected {want['arguments']!r}")
    if got["description"] != want["description"]:
        problems.append(f"description {got['description']!r}, expected {want['description']!r}")
    if not same(got["working_dir"], want["working_dir"]):
        problems.append(f"working folder {got['working_dir']!r}, expected {want['working_dir']!r}")
    icon = got["icon_location"] or got.get("environment_icon")
    if want["icon"] is not None and not same(icon, want["icon"]):
        problems.append(f"icon {icon!r}, expected {want['icon']!r}")


def remove_all(paths):
    for path in paths:
        if os.path.isdir(path):
            shutil.rmtree(path)
        elif os.path.lexists(path):
            os.remove(path)


SCENARIOS = [extracts_everything, split_installer, module_without_archive, damaged_file, create_error,
             destination_not_accessible, overwrite_modes, nothing_extracted, tempmode_declined, setup_program, tempmode_setup, delete_command,
             save_path, shortcuts]


def main(argv):
    ctx = Context(argv[0])
    tally = kit.run_suite("installer (silent)", SCENARIOS, ctx, argv[1:], wine.keep_server)
    return tally.finish()


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
