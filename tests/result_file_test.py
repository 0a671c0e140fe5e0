"""The result file of zarvinek-check -o when the run does not end well:
interrupted by a signal, or stopped by a full disk (the file size limit of
`ulimit -f`). Either way the old file stays as it was and no temporary file
is left beside it.

Run by ctest with ZARVINEK_CHECK naming the program."""

import os
import resource
import signal
import subprocess
import sys
import tempfile
import time
import unittest

PROGRAM = os.environ.get("ZARVINEK_CHECK", "zarvinek-check")
# The program speaks the language of the locale; these tests read English.
os.environ["LC_ALL"] = "C"
os.environ.pop("LANGUAGE", None)
# Result lines enough to fill the pipe of standard output and the
# program's own buffer in front of it (some 2 MB), so that a run whose
# standard output is not read waits there, with its result file open.
LINKS = 60000


class ResultFileTest(unittest.TestCase):
    def setUp(self):
        self._dir = tempfile.TemporaryDirectory(prefix="zarvinek-result-file-")
        self.root = self._dir.name
        with open(os.path.join(self.root, "many.html"), "wb") as f:
            for i in range(LINKS):
                f.write(b'<IMG SRC="missing-%d.png">\n' % i)
        self.result = os.path.join(self.root, "out.txt")
        with open(self.result, "wb") as f:
            f.write(b"old")

    def tearDown(self):
        self._dir.cleanup()

    def assert_old_file_alone(self):
        with open(self.result, "rb") as f:
            self.assertEqual(f.read(), b"old")
        self.assertEqual(sorted(os.listdir(self.root)), ["many.html", "out.txt"])

    def test_signal_leaves_the_old_file(self):
        for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
            with self.subTest(signal=sig.name):
                process = subprocess.Popen([PROGRAM, "-o", "out.txt", "many.html"],
                                           cwd=self.root, stdout=subprocess.PIPE,
                                           stderr=subprocess.DEVNULL)
                # Standard output is not read: the run waits for it to be.
                # The temporary file is there once the run has begun.
                deadline = time.monotonic() + 30
                while len(os.listdir(self.root)) < 3 and time.monotonic() < deadline:
                    time.sleep(0.01)
                self.assertEqual(len(os.listdir(self.root)), 3, "no temporary file seen")
                time.sleep(0.2)
                self.assertIsNone(process.poll(), "the run ended before the signal")
                process.send_signal(sig)
                process.wait(timeout=30)
                process.stdout.close()
                self.assertEqual(process.returncode, -sig)
                self.assert_old_file_alone()

    def test_full_disk_leaves_the_old_file(self):
        def small_files():
            resource.setrlimit(resource.RLIMIT_FSIZE, (64 * 1024, resource.RLIM_INFINITY))

        done = subprocess.run([PROGRAM, "-o", "out.txt", "many.html"], cwd=self.root,
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                              preexec_fn=small_files, timeout=60, check=False)
        self.assertEqual(done.returncode, 2, done.stderr)
        self.assertEqual(done.stderr,
                         b"zarvinek-check: 'out.txt' cannot be written: File too large\n")
        self.assert_old_file_alone()


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
