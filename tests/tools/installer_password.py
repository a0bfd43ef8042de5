#!/usr/bin/env python3
"""The installer module's password prompt under Wine: an archive with
encrypted headers behind the module asks for its password while the script
is read; the answer decrypts the headers, the comment and the file data, and
is not asked for again when Install extracts. Cancel ends the run (255).

    installer_password.py WIN_BUILD_DIR [SCENARIO...] [--skip=SCENARIO...]

The archive comes from the host tool make_encrypted_archive (the packer
cannot encrypt yet). Screenshots go to WIN_BUILD_DIR/artefacts/."""
import os
import subprocess
import sys

import installer_gui as gui
import installer_kit as kit
import wine_driver as wine

PASSWORD = "open sesame"
PROMPT = "^Enter password$"
CONTENT = b"decrypted by the installer\r\n" * 40


def build(ctx, name, dest):
    """The module with an encrypted-headers archive appended; returns its path."""
    tool = os.path.join(os.path.dirname(ctx.tools.win_build), "host", "tests",
                        "make_encrypted_archive")
    script = ctx.path(name + ".script.txt")
    with open(script, "w", newline="") as f:
        f.write(kit.script_text([f"Title=TavTest {name}", f"Path={wine.win_path(dest)}"]))
    content = ctx.path(name + ".content")
    kit.write_file(content, CONTENT)
    archive = ctx.path(name + ".tav")
    subprocess.run([tool, archive, PASSWORD, script, "secret.txt", content], check=True)
    installer = ctx.path(name + ".exe")
    with open(installer, "wb") as out:
        for part in (ctx.tools.module, archive):
            with open(part, "rb") as f:
                out.write(f.read())
    return installer


def start_until_prompt(ctx, name):
    """Builds and starts an installer whose destination does not exist yet;
    returns (process, destination, the password prompt or None, problems)."""
    dest = kit.reset_folder(ctx.path("dest-" + name))
    os.rmdir(dest)
    proc = wine.start([build(ctx, name, dest)])
    prompt = wine.wait_window(PROMPT, gui.WINDOW_TIMEOUT, proc)
    return proc, dest, prompt, [] if prompt is not None else ["no password prompt"]


def password_answered(ctx, tally):
    name = "password"
    proc, dest, prompt, problems = start_until_prompt(ctx, name)
    if prompt is not None:
        ctx.shot("password-prompt")
        wine.type_text(prompt, PASSWORD)
        wine.press_until(prompt, "Return", lambda: not wine.is_visible(prompt) or proc.poll() is not None)
        start = wine.wait_window(gui.title_regex("TavTest " + name), gui.WINDOW_TIMEOUT, proc)
        if start is None:
            problems.append("no start dialog after the password")
        else:
            wine.press_until(start, "Return", lambda: proc.poll() is not None)
            if wine.windows(PROMPT):
                problems.append("the password was asked for again")
    code = wine.wait_exit(proc, gui.EXIT_TIMEOUT)
    gui.expect_code(problems, code, 0)
    path = os.path.join(dest, "secret.txt")
    if not os.path.isfile(path):
        problems.append("secret.txt not extracted")
    else:
        with open(path, "rb") as f:
            if f.read() != CONTENT:
                problems.append("secret.txt differs")
    tally.record("encrypted headers: the prompt's answer reads script and data, asked once, exit 0",
                 problems)


def password_cancelled(ctx, tally):
    proc, dest, prompt, problems = start_until_prompt(ctx, "password-cancel")
    if prompt is not None:
        wine.press_until(prompt, "Escape", lambda: not wine.is_visible(prompt) or proc.poll() is not None)
    code = wine.wait_exit(proc, gui.EXIT_TIMEOUT)
    gui.expect_code(problems, code, 255)
    if os.path.exists(dest):
        problems.append("the destination was created")
    tally.record("encrypted headers: Cancel at the prompt ends the run with 255", problems)


SCENARIOS = [password_answered, password_cancelled]


def main(argv):
    return gui.run_gui_suite("installer (password)", SCENARIOS, gui.Context(argv[0], "password"),
                             argv[1:])


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
