"""tools/cache-entry.sh: an entry of the machine's cache is used only whole,
made once by callers at the same time, and made again when it was left
half-made or has been damaged since."""
import glob
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "sensorctl"))
from liveprocess import wait_until  # noqa: E402


def read(path):
    with open(path) as f:
        return f.read()

CACHE_ENTRY = os.path.join(HERE, "..", "..", "tools", "cache-entry.sh")

# The caller every test runs, with the builder as the build scripts write
# theirs (a function): it counts its runs in $RUNS, makes a file and a
# folder with a file, and then does what $THEN says.
CALLER = r"""
set -euo pipefail
source "$1"
build() {
  echo run >>"$RUNS"
  mkdir -p "$1/lib"
  printf 'library bytes\n' >"$1/lib/libthing.a"
  printf 'version 1\n' >"$1/version"
  eval "$THEN"
}
cache_entry "$2" build
echo ready
"""


class CacheEntry(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="cache-entry-")
        self.addCleanup(shutil.rmtree, self.folder, True)
        self.entry = os.path.join(self.folder, "cache", "thing-0123")
        self.runs = os.path.join(self.folder, "runs")

    def command(self, then=""):
        env = dict(os.environ, RUNS=self.runs, THEN=then)
        return ["bash", "-c", CALLER, "bash", CACHE_ENTRY, self.entry], env

    def use(self, then=""):
        args, env = self.command(then)
        return subprocess.run(args, env=env, capture_output=True, text=True, timeout=30)

    def build_count(self):
        if not os.path.exists(self.runs):
            return 0
        with open(self.runs) as f:
            return len(f.read().splitlines())

    def assert_whole(self):
        self.assertEqual(read(os.path.join(self.entry, "lib", "libthing.a")), "library bytes\n")
        checked = subprocess.run(["sha256sum", "--strict", "-c", "MANIFEST"], cwd=self.entry,
                                 capture_output=True, text=True)
        self.assertEqual(checked.returncode, 0, checked.stdout + checked.stderr)
        self.assertEqual(sorted(line.split()[1] for line in read(os.path.join(self.entry, "MANIFEST")).splitlines()),
                         ["./lib/libthing.a", "./version"])
        self.assertEqual(glob.glob(self.entry + ".tmp.*"), [])

    def test_made_once_then_used_as_it_is(self):
        first = self.use()
        self.assertEqual((first.returncode, first.stdout), (0, "ready\n"), first.stderr)
        self.assert_whole()
        made = os.stat(os.path.join(self.entry, "lib", "libthing.a")).st_mtime_ns
        second = self.use()
        self.assertEqual((second.returncode, second.stderr), (0, ""))
        self.assertEqual(self.build_count(), 1)
        self.assertEqual(os.stat(os.path.join(self.entry, "lib", "libthing.a")).st_mtime_ns, made)

    def test_an_entry_damaged_or_left_half_made_is_made_again_and_never_used(self):
        def rewrite(name, text):
            with open(os.path.join(self.entry, name), "w") as f:
                f.write(text)

        damages = {
            "a byte of a file changed": lambda: rewrite("lib/libthing.a", "library bytez\n"),
            "a file cut short": lambda: rewrite("lib/libthing.a", "lib"),
            "a file missing": lambda: os.remove(os.path.join(self.entry, "version")),
            "no manifest (a copy that stopped before its end)": lambda: os.remove(
                os.path.join(self.entry, "MANIFEST")),
            "an empty manifest": lambda: rewrite("MANIFEST", ""),
            "a manifest that lists a file the entry lacks": lambda: rewrite(
                "MANIFEST", read(os.path.join(self.entry, "MANIFEST")) + "0" * 64 + "  ./lib/more.a\n"),
            "a folder with nothing in it": lambda: (shutil.rmtree(self.entry), os.mkdir(self.entry)),
        }
        self.assertEqual(self.use().returncode, 0)
        for damage, do in damages.items():
            with self.subTest(damage=damage):
                builds = self.build_count()
                do()
                again = self.use()
                self.assertEqual(again.returncode, 0, again.stderr)
                self.assertIn("incomplete or damaged; making it again", again.stderr)
                self.assertEqual(self.build_count(), builds + 1)
                self.assert_whole()

    def test_a_build_killed_half_way_leaves_no_entry_and_the_next_use_makes_it(self):
        args, env = self.command(then='touch "$1/started"; sleep 30')
        process = subprocess.Popen(args, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                   start_new_session=True)
        self.addCleanup(process.wait)
        wait_until(lambda: glob.glob(self.entry + ".tmp.*/started"), 10, "the builder to start")
        os.killpg(process.pid, signal.SIGKILL)
        process.wait()
        self.assertFalse(os.path.exists(self.entry))  # the files so far are not the entry
        self.assertEqual(len(glob.glob(self.entry + ".tmp.*")), 1)
        after = self.use()
        self.assertEqual(after.returncode, 0, after.stderr)
        self.assertEqual(self.build_count(), 2)
        self.assert_whole()  # and what the killed one left is gone

    def test_a_builder_that_fails_leaves_nothing_and_its_failure_is_the_callers(self):
        cases = {
            "its last command fails": "exit 3",
            # A failing step followed by ones that succeed is still a failure.
            "a command in the middle fails": 'false; echo "after the failure" >"$1/late"',
            "it makes no files": 'rm -rf "$1"/*',
        }
        for case, then in cases.items():
            with self.subTest(case=case):
                failed = self.use(then)
                self.assertNotEqual(failed.returncode, 0)
                self.assertNotIn("ready", failed.stdout)
                self.assertFalse(os.path.exists(self.entry))
                self.assertEqual(glob.glob(self.entry + ".tmp.*"), [])

    def test_callers_at_the_same_time_wait_for_one_build(self):
        args, env = self.command(then="sleep 1")
        users = [subprocess.Popen(args, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
                 for _ in range(3)]
        results = [user.communicate(timeout=30) for user in users]
        self.assertEqual([user.returncode for user in users], [0, 0, 0], results)
        self.assertEqual(self.build_count(), 1)
        self.assert_whole()

    def test_the_cache_is_the_users_own(self):
        script = 'source "$1"; cache_root'
        for env, expected in (({"XDG_CACHE_HOME": "/x/cache", "HOME": "/home/u"}, "/x/cache/configurator24l01\n"),
                              ({"HOME": "/home/u"}, "/home/u/.cache/configurator24l01\n")):
            with self.subTest(env=env):
                done = subprocess.run(["bash", "-c", script, "bash", CACHE_ENTRY], env=dict(env, PATH=os.environ["PATH"]),
                                      capture_output=True, text=True)
                self.assertEqual(done.stdout, expected)


if __name__ == "__main__":
    unittest.main()
