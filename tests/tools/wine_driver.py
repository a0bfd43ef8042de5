"""Running Windows programs under Wine for the end-to-end checks: path
conversion between the host and the Wine prefix, programs run to the end or
started in the background, the Windows version Wine reports, registry reads,
and the GUI: windows found by title on the X display, keys pressed in them,
screenshots.

Expects WINEPREFIX and DISPLAY in the environment (tests/wine/wine-env.sh
sets them)."""
import contextlib
import os
import re
import subprocess
import tempfile
import time


def prefix():
    return os.environ["WINEPREFIX"]


def win_path(path):
    """The Windows name of a host path: the prefix maps drive Z: to /."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def host_path(path):
    """The host name of a Windows path "X:\\..." in the prefix: the drive's
    link in dosdevices, then each part matched without regard to case, as
    Wine does."""
    match = re.match(r"^([A-Za-z]):\\?(.*)$", path)
    if not match:
        raise ValueError(f"not a drive path: {path!r}")
    current = os.path.realpath(os.path.join(prefix(), "dosdevices", match.group(1).lower() + ":"))
    for part in [p for p in match.group(2).split("\\") if p]:
        candidate = os.path.join(current, part)
        if not os.path.lexists(candidate) and os.path.isdir(current):
            for name in os.listdir(current):
                if name.lower() == part.lower():
                    candidate = os.path.join(current, name)
                    break
        current = candidate
    return current


def user_folder():
    """The prefix's profile folder of the user Wine runs as."""
    return host_path(shell_folders()["AppData"]).rsplit(os.sep + "AppData", 1)[0]


_shell_folders = {}


def shell_folders():
    """The user's special folders as Wine names them (Desktop, Start Menu,
    Programs, StartUp, AppData ...): Windows paths."""
    if not _shell_folders:
        key = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders"
        code, out = run(["reg", "query", key])
        for line in out.splitlines():
            parts = re.split(r"\s{4}|\t", line.strip(), maxsplit=2)
            if len(parts) == 3 and parts[1] == "REG_SZ":
                _shell_folders[parts[0]] = parts[2]
    return _shell_folders


def special_folders():
    """Host paths of the four folders that shortcuts go to."""
    names = {"desktop": "Desktop", "start_menu": "Start Menu", "programs": "Programs",
             "startup": "StartUp"}
    return {key: host_path(shell_folders()[name]) for key, name in names.items()}


def run(args, timeout=120, env=None, cwd=None):
    """Runs `wine ARGS...` to its end; returns (exit code, output). A run
    that outlasts the timeout is killed and reported as exit code None."""
    proc = start(args, env=env, cwd=cwd)
    code = wait_exit(proc, timeout)
    return code, output(proc)


def start(args, env=None, cwd=None):
    """Starts `wine ARGS...` in the background. Its output goes to a file,
    not a pipe: Wine's own processes that a program starts (the desktop,
    services) inherit the handles and outlive it, so a pipe would never end."""
    full_env = dict(os.environ)
    full_env.update(env or {})
    out = tempfile.TemporaryFile()
    proc = subprocess.Popen(["wine"] + list(args), stdin=subprocess.DEVNULL, stdout=out,
                            stderr=subprocess.STDOUT, env=full_env, cwd=cwd)
    proc.output_file = out
    return proc


def output(proc):
    """What a started program has written so far."""
    proc.output_file.seek(0)
    return proc.output_file.read().decode("utf-8", "replace")


def wait_exit(proc, timeout):
    """The exit code of a started program, or None after killing it when it
    has not ended within the timeout."""
    try:
        return proc.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
        return None


@contextlib.contextmanager
def keep_server(idle_program):
    """Keeps one Windows program (idle_program, started with "--sleep=...",
    as the probe takes it) running for the duration: the wineserver and
    Wine's own services then stay up between the runs, and each program
    starts in a tenth of a second instead of one and a half."""
    proc = start([idle_program, "--out=NUL", "--sleep=900000"])
    try:
        yield
    finally:
        proc.kill()
        proc.wait()


def set_version(version):
    """The Windows version Wine reports to programs started from now on
    (win98, win7, ...)."""
    code, out = run(["reg", "add", "HKCU\\Software\\Wine", "/v", "Version", "/d", version, "/f"])
    if code != 0:
        raise RuntimeError(f"cannot set the Windows version to {version}: {out}")


def reg_query(key, value):
    """A REG_SZ value as text, or None when the key or value is missing."""
    code, out = run(["reg", "query", key, "/v", value])
    if code != 0:
        return None
    for line in out.splitlines():
        parts = re.split(r"\s{4}|\t", line.strip(), maxsplit=2)
        if len(parts) == 3 and parts[0] == value and parts[1].startswith("REG_"):
            return parts[2]
    return None


def reg_set(key, value, data):
    code, out = run(["reg", "add", key, "/v", value, "/d", data, "/f"])
    if code != 0:
        raise RuntimeError(f"reg add {key} {value}: {out}")


def reg_delete_key(key):
    run(["reg", "delete", key, "/f"])


# --- The GUI on the X display -------------------------------------------

def _xdotool(*args):
    proc = subprocess.run(["xdotool"] + [str(a) for a in args], stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL, timeout=20)
    return proc.returncode, proc.stdout.decode("utf-8", "replace")


def windows(title_regex):
    """Visible top-level windows whose title matches (a regular
    expression, as xdotool reads it)."""
    code, out = _xdotool("search", "--onlyvisible", "--name", title_regex)
    return [int(w) for w in out.split()] if code == 0 else []


def is_visible(window):
    code, out = _xdotool("search", "--onlyvisible", "--name", ".")
    return code == 0 and str(window) in out.split()


def window_name(window):
    code, out = _xdotool("getwindowname", window)
    return out.rstrip("\n") if code == 0 else None


def wait_window(title_regex, timeout, proc=None):
    """Polls for a visible window with a matching title; None when none
    appeared in time or the program (when given) ended first."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        found = windows(title_regex)
        if found:
            return found[0]
        if proc is not None and proc.poll() is not None:
            return None
        time.sleep(0.2)
    return None


def press(window, key):
    """Gives the window the keyboard focus and presses a key (xdotool key
    names: Return, Escape, Tab, n, alt+n ...) through the X test
    extension, as a user would."""
    _xdotool("windowraise", window)
    _xdotool("windowfocus", window)
    time.sleep(0.3)
    _xdotool("key", "--clearmodifiers", key)


def click_from_bottom_right(window, right, bottom):
    """Clicks the left mouse button at right, bottom pixels from the
    window's lower right corner (for buttons that keys cannot reach)."""
    code, out = _xdotool("getwindowgeometry", "--shell", window)
    size = dict(line.split("=", 1) for line in out.split() if "=" in line)
    if code != 0 or "WIDTH" not in size:
        return False
    _xdotool("windowraise", window)
    _xdotool("mousemove", "--window", window, int(size["WIDTH"]) - right,
             int(size["HEIGHT"]) - bottom)
    time.sleep(0.2)
    _xdotool("click", "1")
    return True


def type_text(window, text):
    """Types text into the control that has the focus in window."""
    _xdotool("windowfocus", window)
    time.sleep(0.2)
    _xdotool("type", "--clearmodifiers", "--delay", "30", text)


def press_until(window, key, done, timeout=8, tries=3):
    """Presses key in window until done() holds: a press can be lost while
    the window is still taking the focus, so it is repeated (at most tries
    times, timeout seconds apart) while the window is still shown. Returns
    done()."""
    for _ in range(tries):
        press(window, key)
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if done():
                return True
            time.sleep(0.1)
        if not is_visible(window):
            break
    return done()


def screenshot(path):
    """The whole screen as a PNG; returns whether it was written."""
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    proc = subprocess.run(["import", "-window", "root", path], stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL, timeout=30)
    return proc.returncode == 0 and os.path.exists(path)
