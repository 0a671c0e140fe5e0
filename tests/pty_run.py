"""A run of zarvinek-check with standard error on a pseudo-terminal, for the
tests of its progress line."""

import os
import pty
import select
import subprocess
import time


def run_on_terminal(command, cwd):
    """Runs `command` in `cwd`, standard error on a pseudo-terminal and
    standard output on a pipe; returns what reached the terminal, the exit
    status and the time taken, in seconds."""
    master, slave = pty.openpty()
    start = time.monotonic()
    process = subprocess.Popen(command, cwd=cwd, stdout=subprocess.PIPE, stderr=slave)
    os.close(slave)
    shown = b""
    while True:
        ready, _, _ = select.select([master], [], [], 1.0)
        if not ready:
            if process.poll() is not None:
                break
            continue
        try:
            chunk = os.read(master, 4096)
        except OSError:  # the program has ended and closed its side
            break
        if not chunk:
            break
        shown += chunk
    process.stdout.read()
    process.stdout.close()
    status = process.wait()
    os.close(master)
    return shown, status, time.monotonic() - start
