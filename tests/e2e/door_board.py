"""A test board for duvoread --door: it listens on 127.0.0.1, accepts one
telnet connection, negotiates as a board does, writes door32.sys with the
accepted socket's number and starts the door with that descriptor
inherited.

Usage: door_board.py PROGRAM BOARD_FOLDER NODE_FOLDER SCRIPT OUT [DOOR_OPTION...]
  The board's own caller: SCRIPT is the caller's steps, comma-separated: a
  key text in Python escapes (sent whole), "hangup" (the caller closes the
  connection), "wait", "sleep:S" (S seconds without a key), or "stall" (the
  caller stops reading, and keys day steps until the door takes no more).
  Writes the door's bytes to OUT and prints its exit code, how long it took
  to end after the last step and after it started, and whether the board's
  socket was left blocking (it is handed over blocking).

Usage: door_board.py --listen PORT_FILE PROGRAM BOARD_FOLDER NODE_FOLDER [DOOR_OPTION...]
  A real client calls: the port is written to PORT_FILE once the board
  listens, and when the door has ended its exit code goes to
  PORT_FILE.rc."""
import fcntl, os, socket, subprocess, sys, time

IAC, WILL, WONT, DO, DONT, SB, SE = b"\xff", b"\xfb", b"\xfc", b"\xfd", b"\xfe", b"\xfa", b"\xf0"
ECHO, SGA, NAWS = b"\x01", b"\x03", b"\x1f"


def start_door(program, board, node, line, options):
    os.makedirs(node, exist_ok=True)
    drop = os.path.join(node, "DOOR32.SYS")
    with open(drop, "w", newline="") as f:
        f.write("2\r\n%d\r\n38400\r\nTestBoard 1.0\r\n1\r\nJane Caller\r\njane\r\n10\r\n60\r\n1\r\n1\r\n"
                % line.fileno())
    return subprocess.Popen([program, "--door", drop, *options, board], pass_fds=[line.fileno()],
                            stdin=subprocess.DEVNULL)


def negotiate(line):
    """The board's side, as boards do: it echoes and suppresses go-ahead,
    asks for the window size, and refuses whatever else the client offers
    or asks for, until the client has been quiet a moment."""
    line.sendall(IAC + WILL + ECHO + IAC + WILL + SGA + IAC + DO + NAWS)
    line.settimeout(0.3)
    pending = b""
    try:
        while True:
            chunk = line.recv(4096)
            if not chunk:
                break
            pending += chunk
            while len(pending) >= 3:
                at = pending.find(IAC)
                if at < 0:
                    pending = b""
                    break
                pending = pending[at:]
                verb, option = pending[1:2], pending[2:3]
                if verb == SB:
                    end = pending.find(IAC + SE)
                    if end < 0:
                        break
                    pending = pending[end + 2:]
                    continue
                if not option:
                    break
                if verb == WILL and option != NAWS:
                    line.sendall(IAC + DONT + option)
                elif verb == DO and option not in (ECHO, SGA):
                    line.sendall(IAC + WONT + option)
                pending = pending[3:]
    except socket.timeout:
        pass
    line.settimeout(None)


def listen():
    port_file, program, board, node = sys.argv[2:6]
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    with open(port_file + ".tmp", "w") as f:
        f.write(str(listener.getsockname()[1]))
    os.rename(port_file + ".tmp", port_file)
    listener.settimeout(30)
    line, _ = listener.accept()
    listener.close()
    negotiate(line)
    door = start_door(program, board, node, line, sys.argv[6:])
    line.close()
    try:
        rc = door.wait(60)
    except subprocess.TimeoutExpired:
        door.kill()
        rc = "hung"
    with open(port_file + ".rc", "w") as f:
        f.write(str(rc))


def own_caller():
    program, board, node, script, out_path = sys.argv[1:6]
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    caller = socket.socket()
    if "stall" in script.split(","):
        # A small window, so the door's side fills soon.
        caller.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
    caller.connect(listener.getsockname())
    line, _ = listener.accept()
    listener.close()
    # The board's side of the negotiation: it echoes and suppresses
    # go-ahead, and asks for the window size; the caller agrees, as clients
    # do.
    line.sendall(IAC + WILL + ECHO + IAC + WILL + SGA + IAC + DO + NAWS)
    caller.sendall(IAC + DO + ECHO + IAC + DO + SGA + IAC + WILL + NAWS)
    # The board's commands reach the caller before the door starts; what is
    # kept from here on is the door's.
    negotiation = b""
    while len(negotiation) < 9:
        negotiation += caller.recv(9 - len(negotiation))
    # What the caller's agreement leaves for the door to read is the point:
    # the board does not read it off first.
    door = start_door(program, board, node, line, sys.argv[6:])
    started = time.monotonic()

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
        if step == "stall":
            # A caller whose client stopped reading: the door fills the
            # socket's buffers with day steps and then must give up.
            caller.setblocking(False)
            try:
                while door.poll() is None:
                    caller.send(b"\r" * 64)
            except (BlockingIOError, BrokenPipeError, ConnectionResetError):
                pass
            last = time.monotonic()
            break
        if step.startswith("sleep:"):
            time.sleep(float(step[6:]))
        elif step != "wait":
            caller.sendall(step.encode("latin-1").decode("unicode_escape").encode("latin-1"))
        last = time.monotonic()
        if not drain():
            break
    try:
        rc = door.wait(40)
    except subprocess.TimeoutExpired:
        door.kill()
        rc = "hung"
    ended = time.monotonic()
    flags = fcntl.fcntl(line.fileno(), fcntl.F_GETFL)
    line.close()
    if caller.fileno() >= 0 and step != "stall":
        caller.settimeout(0.3)
        drain()
    with open(out_path, "wb") as f:
        f.write(received)
    print(rc, "%.2f" % (ended - last), "%.2f" % (ended - started),
          "nonblocking" if flags & os.O_NONBLOCK else "blocking")


if sys.argv[1] == "--listen":
    listen()
else:
    own_caller()
