#!/usr/bin/python3
"""The pointer as a user moves it on the headless Wayland desktop, for
bench/wayland_share.sh: the same commands as bench/pointer, sent to the
desktop's pointer driver (tests/wayland/pointer.py) on the socket that
$DEVIV_POINTER_SOCKET names.

  cast_pointer.py move X Y
  cast_pointer.py click X Y
  cast_pointer.py move-pattern SECONDS [X Y RADIUS]   round a circle, a step every 10 ms
"""

import math
import os
import socket
import sys
import time


def main():
    args = sys.argv[1:]
    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as driver:
        driver.connect(os.environ["DEVIV_POINTER_SOCKET"])
        answers = driver.makefile("r", encoding="utf-8")

        def send(line):
            driver.sendall((line + "\n").encode())
            answer = answers.readline().strip()
            if answer != "ok":
                sys.exit(f"cast_pointer: {line}: {answer}")

        if args[:1] == ["move"] and len(args) == 3:
            send(f"move {args[1]} {args[2]}")
        elif args[:1] == ["click"] and len(args) == 3:
            send(f"move {args[1]} {args[2]}")
            send("click")
        elif args[:1] == ["move-pattern"] and len(args) in (2, 5):
            seconds = float(args[1])
            x, y, radius = (int(a) for a in args[2:5]) if len(args) == 5 else (200, 200, 50)
            end = time.monotonic() + seconds
            step = 0
            while time.monotonic() < end:
                angle = step * 2 * math.pi / 100
                send(f"move {round(x + radius * math.cos(angle))} {round(y + radius * math.sin(angle))}")
                step += 1
                time.sleep(0.01)
        else:
            sys.exit(__doc__)


if __name__ == "__main__":
    main()
