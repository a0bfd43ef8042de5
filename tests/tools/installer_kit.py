"""Building installers and checking what they did: payload trees,
`tavpack --sfx`, tree comparison, and the records that the probe program
(tests/wine/probe) writes when an installer starts it."""
import os
import random
import shutil
import subprocess
import tempfile
import time

from wine_driver import win_path


class Tools:
    """The programs a check needs: the packer on the host, the installer
    module, the probe and the dialog inspector from the Windows build. TAV_MODULE and TAVPACK
    name other ones."""

    def __init__(self, win_build):
        self.win_build = os.path.abspath(win_build)
        self.module = os.environ.get("TAV_MODULE", os.path.join(self.win_build, "tavsfx.exe"))
        self.probe = os.path.join(self.win_build, "tests", "probe.exe")
        self.inspect = os.path.join(self.win_build, "tests", "inspect.exe")
        host = os.path.join(os.path.dirname(self.win_build), "host", "tavpack")
        self.tavpack = [os.environ.get("TAVPACK", host)]
        if not os.path.exists(self.tavpack[0]):
            # No host build: the Windows packer under Wine does the same.
            self.tavpack = ["wine", os.path.join(self.win_build, "tavpack.exe")]

    def missing(self):
        return [p for p in (self.module, self.probe, self.inspect) if not os.path.exists(p)]


def script_text(lines):
    """An installer script: one command per line, CR LF line ends."""
    return "".join(line + "\r\n" for line in lines)


def make_installer(tools, out, payload, script_lines, level="-m3", extra=(), module=None):
    """Packs payload (a folder whose contents become the entries) behind the
    module with the script as comment; returns the installer's path."""
    os.makedirs(os.path.dirname(out), exist_ok=True)
    script = out + ".script.txt"
    with open(script, "w", newline="") as f:
        f.write(script_text(script_lines))
    command = tools.tavpack + ["-q", "--sfx", module or tools.module, "-c", script, level,
                               *extra, "-o", out, payload]
    # A file, not a pipe: the packer may be the Windows one under Wine.
    with tempfile.TemporaryFile() as log:
        code = subprocess.run(command, stdout=log, stderr=subprocess.STDOUT).returncode
        if code != 0:
            log.seek(0)
            raise RuntimeError(f"tavpack failed: {log.read().decode(errors='replace')}")
    return out


def write_file(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def sample_payload(root, seed=7):
    """A tree with what extraction has to get right: text that packs well,
    random bytes that stay stored, an empty file, deep and empty folders."""
    rng = random.Random(seed)
    text = "".join(f"line {i}: the quick brown fox jumps over the lazy dog\n" for i in range(3000))
    write_file(os.path.join(root, "readme.txt"), b"Installed by the Tav test installer.\r\n")
    write_file(os.path.join(root, "data", "text.txt"), text.encode())
    write_file(os.path.join(root, "data", "random.bin"),
               bytes(rng.getrandbits(8) for _ in range(150000)))
    write_file(os.path.join(root, "deep", "a", "b", "c", "leaf.txt"), b"leaf\n")
    write_file(os.path.join(root, "empty.txt"), b"")
    os.makedirs(os.path.join(root, "emptydir"), exist_ok=True)
    return root


def tree(root):
    """{relative path: bytes or None for a folder} of everything below root."""
    found = {}
    for folder, dirs, files in os.walk(root):
        rel = os.path.relpath(folder, root)
        for d in dirs:
            found[os.path.normpath(os.path.join(rel, d))] = None
        for name in files:
            with open(os.path.join(folder, name), "rb") as f:
                found[os.path.normpath(os.path.join(rel, name))] = f.read()
    return found


def compare_trees(expected_root, actual_root, ignore=()):
    """Problems (a list of texts) between the payload and what was
    extracted: missing, different and unexpected entries."""
    if not os.path.isdir(actual_root):
        return [f"{actual_root} does not exist"]
    expected, actual = tree(expected_root), tree(actual_root)
    problems = []
    for name, data in sorted(expected.items()):
        if name not in actual:
            problems.append(f"missing: {name}")
        elif data != actual[name]:
            kind = "folder/file mismatch" if data is None or actual[name] is None else \
                f"content differs ({len(actual[name])} bytes, expected {len(data)})"
            problems.append(f"{kind}: {name}")
    for name in sorted(set(actual) - set(expected)):
        if name not in ignore:
            problems.append(f"unexpected: {name}")
    return problems


def flip_byte_of(installer, needle, offset=3):
    """Damages a stored file's data inside an installer: flips one byte of
    the first occurrence of needle (found after the module)."""
    with open(installer, "rb") as f:
        data = bytearray(f.read())
    at = data.find(needle, 4096)
    if at < 0:
        raise RuntimeError("needle not found in the installer")
    data[at + offset] ^= 0xFF
    with open(installer, "wb") as f:
        f.write(data)


def reset_folder(path):
    if os.path.isdir(path):
        shutil.rmtree(path)
    os.makedirs(path)
    return path


# --- The probe's records -------------------------------------------------

class ProbeRun:
    """One run of the probe: its values and where its lines stood in the
    log (order of lines across runs shows what waited for what)."""

    def __init__(self, pid):
        self.pid = pid
        self.values = {}
        self.line_of = {}

    def get(self, key, default=None):
        return self.values.get(key, default)

    @property
    def done(self):
        return self.values.get("done") == "1"

    @property
    def args(self):
        """The command line after the program name."""
        line = self.values.get("cmdline", "")
        if line.startswith('"'):
            end = line.find('"', 1)
            rest = line[end + 1:] if end >= 0 else ""
        else:
            cut = line.find(" ")
            rest = line[cut:] if cut >= 0 else ""
        return rest.strip()


def read_probe_log(path):
    """The probe runs recorded in a log, in the order they started."""
    runs = {}
    if not os.path.exists(path):
        return []
    with open(path, "rb") as f:
        lines = f.read().decode("cp1252", "replace").splitlines()
    for number, line in enumerate(lines):
        pid, sep, rest = line.partition(":")
        key, sep2, value = rest.partition("=")
        if not sep or not sep2:
            continue
        run = runs.setdefault(pid, ProbeRun(pid))
        run.values[key] = value
        run.line_of[key] = number
    return sorted(runs.values(), key=lambda r: r.line_of.get("start", 0))


def wait_probe_done(path, count, timeout):
    """Polls the log until `count` runs have written "done"; returns the
    runs (fewer when the time ran out)."""
    deadline = time.monotonic() + timeout
    while True:
        runs = read_probe_log(path)
        if sum(1 for r in runs if r.done) >= count or time.monotonic() >= deadline:
            return runs
        time.sleep(0.2)


def probe_env(log_path):
    """Environment for a Wine run whose probes write to log_path."""
    return {"TAV_PROBE_LOG": win_path(log_path)}


def run_suite(title, scenarios, ctx, argv, keep_server):
    """Runs the scenarios named in argv (all when none is named), minus those
    given as --skip=NAME; a scenario that raises fails alone. Returns the tally."""
    from checks import Tally

    tally = Tally(title)
    missing = ctx.tools.missing()
    if missing:
        tally.record("programs built", [f"missing {p}" for p in missing])
        return tally
    wanted = {a for a in argv if not a.startswith("--skip=")}
    skipped = {a[len("--skip="):] for a in argv if a.startswith("--skip=")}
    with keep_server(ctx.tools.probe):
        for scenario in scenarios:
            if wanted and scenario.__name__ not in wanted:
                continue
            if scenario.__name__ in skipped:
                tally.skip(scenario.__name__, "excluded on the command line")
                continue
            began = time.monotonic()
            try:
                scenario(ctx, tally)
            except Exception as error:  # a broken scenario fails, the others still run
                tally.record(scenario.__name__, [f"{type(error).__name__}: {error}"])
            print(f"     ({scenario.__name__}: {time.monotonic() - began:.1f} s)")
    return tally
