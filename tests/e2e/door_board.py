"""A test board for duvoread --door: it listens on 127.0.0.1, accepts one
telnet connection from its own caller, negotiates as a board does, writes
door32.sys with the accepted socket's number and starts the door with that
descriptor inherited. The caller's side sends keys with telnet commands
among them and keeps every byte the door sends.

Usage: door_board.py PROGRAM BOARD_FOLDER NODE_FOLDER SCRIPT OUT
  SCRIPT: the caller's steps, comma-separated: a key text in Python escapes
  (sent whole), "hangup" (the caller closes the connection), or "wait".
  Writes the door's bytes to OUT and prints its exit code and how long it
  took to end after the last step."""
import os, socket, subprocess, sys, time

program, board, node, script, out_path = sys.argv[1:6]
IAC, WILL, DO = b"\xff", b"\xfb", b"\xfd"

listener = socket.socket()
listener.bind(("127.0.0.1", 0))
listener.listen(1)
caller = socket.create_connection(listener.getsockname())
line, _ = listener.accept()
listener.close()
# The board's side of the negotiation: it echoes and suppresses go-ahead,
# and asks for the window size; the caller agrees, as clients do.
line.sendall(IAC + WILL + b"\x01" + IAC + WILL + b"\x03" + IAC + DO + b"\x1f")
caller.sendall(IAC + DO + b"\x01" + IAC + DO + b"\x03" + IAC + WILL + b"\x1f")
# The board's commands reach the caller before the door starts; what is
# kept from here on is the door's.
negotiation = b""
while len(negotiation) < 9:
    negotiation += caller.recv(9 - len(negotiation))
# What the caller's agreement leaves for the door to read is the point:
# the board does not read it off first.
os.makedirs(node, exist_ok=True)
drop = os.path.join(node, "DOOR32.SYS")
with open(drop, "w", newline="") as f:
    f.write("2\r\n%d\r\n38400\r\nTestBoard 1.0\r\n1\r\nJane Caller\r\njane\r\n10\r\n60\r\n1\r\n1\r\n" % line.fileno())
door = subprocess.Popen([program, "--door", drop, board], pass_fds=[line.fileno()], stdin=subprocess.DEVNULL)
line.close()

received = bytearray()
caller.settimeout(0.3)

def drain():
    try:
        while True:
            chunk = caller.recv(65536)
            if not chunk:
                return False
            received.extend(chunk)
    except socket.timeout:
        return True
    except ConnectionResetError:
        return False

drain()
last = time.monotonic()
for step in script.split(","):
    if step == "hangup":
        caller.close()
        last = time.monotonic()
        break
    if step != "wait":
        caller.sendall(step.encode("latin-1").decode("unicode_escape").encode("latin-1"))
    last = time.monotonic()
    if not drain():
        break
try:
    rc = door.wait(10)
except subprocess.TimeoutExpired:
    door.kill()
    rc = "hung"
took = time.monotonic() - last
if caller.fileno() >= 0:
    drain()
with open(out_path, "wb") as f:
    f.write(received)
print(rc, "%.2f" % took)
