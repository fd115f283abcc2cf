"""tools/wine-slot.sh: a Wine test runs in a slot of the pool that no other
test holds, with the test's own exit code, and a process the test leaves
behind holds no slot."""
import os
import subprocess
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
WINE_SLOT = os.path.join(HERE, "..", "..", "tools", "wine-slot.sh")


class WineSlot(unittest.TestCase):
    def pool(self, slots):
        folder = tempfile.mkdtemp(prefix="wine-pool-")
        self.addCleanup(subprocess.run, ["rm", "-rf", folder])
        for n in range(slots):
            with open(os.path.join(folder, f"{n}.env"), "w") as f:
                f.write(f"WINEPREFIX='{folder}/{n}'\nDISPLAY=':{100 + n}'\n")
        with open(os.path.join(folder, "count"), "w") as f:
            f.write(f"{slots}\n")
        return folder

    def start(self, folder, script, *args):
        env = dict(os.environ, WINE_SLOT_POOL=folder, WINEPREFIX="given", DISPLAY=":0")
        return subprocess.Popen(["sh", WINE_SLOT, "sh", "-c", script, "sh", *args], env=env,
                                stdout=subprocess.PIPE, text=True)

    def test_tests_at_once_never_share_a_slot(self):
        folder = self.pool(2)
        # Each marks its slot as taken while it runs; a second test in the
        # same slot meanwhile finds the mark and says so.
        script = ('mkdir "$WINEPREFIX.taken" 2>/dev/null || echo shared; '
                  'echo "$WINEPREFIX $DISPLAY"; sleep 0.3; rmdir "$WINEPREFIX.taken"; exit "$1"')
        runs = [self.start(folder, script, str(code)) for code in (0, 3, 0, 5, 0, 0)]
        outputs = [run.communicate()[0] for run in runs]
        self.assertEqual([run.returncode for run in runs], [0, 3, 0, 5, 0, 0])
        self.assertNotIn("shared", "".join(outputs))
        for output in outputs:
            self.assertIn(output.split()[0], (f"{folder}/0", f"{folder}/1"))
            self.assertEqual(output.split()[1], ":100" if output.startswith(f"{folder}/0") else ":101")

    def test_a_process_left_behind_holds_no_slot(self):
        folder = self.pool(1)
        pid_file = os.path.join(folder, "left.pid")
        first = self.start(folder, f'sleep 30 >/dev/null 2>&1 & echo $! >"{pid_file}"')
        first.communicate()
        self.assertEqual(first.returncode, 0)
        with open(pid_file) as f:
            left = int(f.read())
        self.addCleanup(lambda: subprocess.run(["kill", str(left)]))
        # The next test gets the one slot while the process left behind lives.
        second = self.start(folder, f'kill -0 {left} && echo "$WINEPREFIX"')
        self.addCleanup(second.kill)
        output = second.communicate(timeout=20)[0]
        self.assertEqual(second.returncode, 0)
        self.assertEqual(output.strip(), f"{folder}/0")

    def test_without_a_pool_the_given_prefix_stays(self):
        env = dict(os.environ, WINEPREFIX="given", DISPLAY=":7")
        env.pop("WINE_SLOT_POOL", None)
        run = subprocess.run(["sh", WINE_SLOT, "sh", "-c", 'echo "$WINEPREFIX $DISPLAY"; exit 4'], env=env,
                             capture_output=True, text=True)
        self.assertEqual((run.returncode, run.stdout), (4, "given :7\n"))


if __name__ == "__main__":
    unittest.main()
