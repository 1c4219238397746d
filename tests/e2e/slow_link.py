#!/usr/bin/env python3
"""Runs a program behind a distant link: everything the terminal sends to it
(keys, and the terminal's answers to its queries) arrives DELAY_MS late,
while its output goes straight through. The program gets a pseudo-terminal
of the terminal's size, pixels included, and its resizes.

Usage: slow_link.py DELAY_MS PROGRAM [ARGUMENTS...]
"""
import fcntl
import os
import pty
import select
import signal
import sys
import termios
import time
import tty

delay = float(sys.argv[1]) / 1000
command = sys.argv[2:]
size = fcntl.ioctl(0, termios.TIOCGWINSZ, bytes(8))
pid, master = pty.fork()
if pid == 0:
    fcntl.ioctl(0, termios.TIOCSWINSZ, size)
    os.execvp(command[0], command)
fcntl.ioctl(master, termios.TIOCSWINSZ, size)


def pass_size_on(*_):
    # The terminal's size as it is now (it may settle after the start).
    fcntl.ioctl(master, termios.TIOCSWINSZ, fcntl.ioctl(0, termios.TIOCGWINSZ, bytes(8)))


signal.signal(signal.SIGWINCH, pass_size_on)
pass_size_on()
saved = termios.tcgetattr(0)
tty.setraw(0)
pending = []  # (when it arrives, bytes)
try:
    while True:
        timeout = max(0.0, pending[0][0] - time.monotonic()) if pending else None
        ready, _, _ = select.select([0, master], [], [], timeout)
        if 0 in ready:
            data = os.read(0, 4096)
            if not data:
                break
            pending.append((time.monotonic() + delay, data))
        if master in ready:
            try:
                data = os.read(master, 65536)
            except OSError:
                break
            if not data:
                break
            os.write(1, data)
        while pending and pending[0][0] <= time.monotonic():
            os.write(master, pending.pop(0)[1])
finally:
    termios.tcsetattr(0, termios.TCSADRAIN, saved)
_, status = os.waitpid(pid, 0)
sys.exit(os.waitstatus_to_exitcode(status))
