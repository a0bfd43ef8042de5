"""What the end-to-end checks share: running a program, removing a work
folder, counting and printing results."""
import os
import shutil
import subprocess


def run(command, cwd=None, timeout=600):
    """Runs a command without input; returns its exit code and its output
    (standard output and standard error together, in order)."""
    proc = subprocess.run(command, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          stdin=subprocess.DEVNULL, timeout=timeout)
    return proc.returncode, proc.stdout.decode("utf-8", "replace")


def remove_tree(root):
    """Removes a folder, read-only files included."""
    for folder, dirs, files in os.walk(root):
        for name in dirs + files:
            os.chmod(os.path.join(folder, name), 0o755)
    shutil.rmtree(root, ignore_errors=True)


class Tally:
    def __init__(self, label):
        self.label = label
        self.passed = self.failed = self.skipped = 0

    def record(self, name, problems):
        if problems:
            self.failed += 1
            print(f"FAIL {name}")
            for problem in problems:
                print(f"     {problem}")
        else:
            self.passed += 1
            print(f"ok   {name}")

    def skip(self, name, why):
        self.skipped += 1
        print(f"skip {name} ({why})")

    def finish(self):
        """Prints the closing line; returns the exit code."""
        line = f"{self.label}: {self.passed} passed, {self.failed} failed"
        if self.skipped:
            line += f", {self.skipped} skipped"
        print(line)
        return 1 if self.failed else 0
