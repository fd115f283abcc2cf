"""sensorctl --version: the project's version (CMakeLists.txt) and, for a
build from git, the commit the sources were at; and cmake/BuildCommit.cmake,
which finds that commit at build time, in trees with and without git.
SENSORCTL (with EMULATOR before it under Wine), PROJECT_VERSION and
SOURCE_DIR come from CTest."""

import os
import shutil
import subprocess
import tempfile
import unittest

SENSORCTL = os.environ.get("SENSORCTL", "sensorctl")
EMULATOR = [word for word in os.environ.get("EMULATOR", "").split(";") if word]
VERSION = os.environ.get("PROJECT_VERSION", "")  # set by CTest; the cases are listed without it
SOURCE_DIR = os.environ.get("SOURCE_DIR", "")
SCRIPT = os.path.join(SOURCE_DIR, "cmake", "BuildCommit.cmake")
GIT = shutil.which("git")


def git(folder, *argv):
    done = subprocess.run([GIT, "-c", "safe.directory=" + folder, "-C", folder, *argv],
                          capture_output=True, text=True, timeout=30)
    return done.returncode, done.stdout.strip()


def tool(*argv):
    done = subprocess.run([*EMULATOR, SENSORCTL, *argv], capture_output=True, timeout=60,
                          stdin=subprocess.DEVNULL)
    return done.returncode, done.stdout.decode().replace("\r", ""), done.stderr.decode()


class VersionOption(unittest.TestCase):
    def test_version_names_the_project_version_and_the_commit_of_the_sources(self):
        expected = "sensorctl " + VERSION
        code, top = git(SOURCE_DIR, "rev-parse", "--show-toplevel") if GIT else (1, "")
        if code == 0 and os.path.realpath(top) == os.path.realpath(SOURCE_DIR):
            _, head = git(SOURCE_DIR, "rev-parse", "--short=12", "HEAD")
            _, changes = git(SOURCE_DIR, "status", "--porcelain", "--untracked-files=no")
            expected += " (commit %s%s)" % (head, "-dirty" if changes else "")
        self.assertEqual(tool("--version"), (0, expected + "\n", ""))

    def test_version_is_in_the_help_and_wins_over_a_missing_command(self):
        code, out, err = tool("--help")
        self.assertEqual((code, err), (0, ""))
        self.assertIn("--version", out)
        # With a command's options after it, as with --help.
        code, out, _ = tool("--version", "--port", "auto")
        self.assertEqual(code, 0)
        self.assertTrue(out.startswith("sensorctl " + VERSION), out)


@unittest.skipIf(EMULATOR, "the build's own script, run natively")
class BuildCommitScript(unittest.TestCase):
    """The header cmake/BuildCommit.cmake writes for a tree, as the code reads it."""

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="sensorctl-commit-")
        self.header = os.path.join(self.folder, "BuildCommit.h")

    def tearDown(self):
        shutil.rmtree(self.folder, True)

    def written(self, source, git_executable=GIT or ""):
        subprocess.run(["cmake", "-DSOURCE_DIR=" + source, "-DOUTPUT=" + self.header,
                        "-DGIT_EXECUTABLE=" + git_executable, "-P", SCRIPT],
                       check=True, capture_output=True, timeout=60)
        with open(self.header) as f:
            text = f.read()
        commit = text.split('BuildCommit[] = "')[1].split('"')[0]
        modified = text.split("BuildTreeModified = ")[1].split(";")[0]
        return commit, modified

    def repository(self, path):
        os.makedirs(path)
        for argv in (["init", "-q"], ["config", "user.email", "t@example.invalid"],
                     ["config", "user.name", "t"]):
            self.assertEqual(git(path, *argv)[0], 0)
        with open(os.path.join(path, "tracked.txt"), "w") as f:
            f.write("one\n")
        git(path, "add", "tracked.txt")
        self.assertEqual(git(path, "commit", "-q", "-m", "one")[0], 0)
        return git(path, "rev-parse", "--short=12", "HEAD")[1]

    def test_no_git_checkout_and_no_git_give_no_commit(self):
        plain = os.path.join(self.folder, "unpacked")
        os.makedirs(plain)
        self.assertEqual(self.written(plain), ("", "false"))
        self.assertEqual(self.written(plain, ""), ("", "false"))
        self.assertEqual(self.written(plain, os.path.join(self.folder, "no-such-git")), ("", "false"))

    @unittest.skipUnless(GIT, "needs git")
    def test_a_checkout_gives_its_commit_and_tracked_changes_make_it_dirty(self):
        source = os.path.join(self.folder, "checkout")
        head = self.repository(source)
        self.assertEqual(self.written(source), (head, "false"))
        with open(os.path.join(source, "untracked.txt"), "w") as f:
            f.write("not in git\n")
        self.assertEqual(self.written(source), (head, "false"))
        with open(os.path.join(source, "tracked.txt"), "a") as f:
            f.write("two\n")
        self.assertEqual(self.written(source), (head, "true"))

    @unittest.skipUnless(GIT, "needs git")
    def test_sources_unpacked_inside_another_repository_are_not_at_its_commit(self):
        outer = os.path.join(self.folder, "outer")
        self.repository(outer)
        inner = os.path.join(outer, "sources")
        os.makedirs(inner)
        self.assertEqual(self.written(inner), ("", "false"))

    @unittest.skipUnless(GIT, "needs git")
    def test_an_unchanged_commit_leaves_the_header_untouched(self):
        source = os.path.join(self.folder, "checkout")
        self.repository(source)
        self.written(source)
        os.utime(self.header, (1_000_000, 1_000_000))
        self.written(source)
        self.assertEqual(os.stat(self.header).st_mtime, 1_000_000)


if __name__ == "__main__":
    unittest.main()
