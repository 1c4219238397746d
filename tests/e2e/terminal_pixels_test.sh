#!/usr/bin/env bash
# The graphics screens as real pixels in real terminals, under Xvfb:
# xterm -ti vt340 and mlterm (sixel) and kitty (the kitty graphics protocol).
# A screenshot of each terminal must show the title screen and the chart
# exactly as the program's own frames, scaled to the terminal's cells the
# way the program scales them (nearest pixel), allowing +-3 per colour
# channel for the terminals' colour rounding.
#
# A terminal that is not installed, or cannot start here (kitty needs
# OpenGL), is skipped with a message; so is the whole test without Xvfb,
# xdotool or ImageMagick. A terminal that runs and shows a wrong picture
# fails the test. The screenshots of a failing run are kept in
# BUILD_DIR/e2e-pixels/ for a look.
#
# Usage: terminal_pixels_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

build_dir=$(cd "$1" && pwd)
program="$build_dir/duvoread"
headless="$build_dir/duvoread-headless"
for built in "$program" "$headless"; do
    [ -x "$built" ] || { echo "FAIL: $built not built"; exit 1; }
done
[ -f "$build_dir/demo/DuvoRead.Cfg" ] || { echo "FAIL: the demo board is not built"; exit 1; }

missing=""
for tool in Xvfb xdotool xwininfo import stream python3; do
    command -v "$tool" > /dev/null || missing="$missing $tool"
done
if [ -n "$missing" ]; then
    echo "SKIP: terminal pixel test needs$missing (packages xvfb, xdotool, x11-utils, imagemagick)"
    exit 0
fi

work=$(mktemp -d)
keep="$build_dir/e2e-pixels"
xvfb_pid=""
terminal_pid=""
cleanup() {
    [ -n "$terminal_pid" ] && kill "$terminal_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

failures=0
passed=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The board and the frames the program draws for it: 001 the title, 003 the
# chart (002 is the record screen between them).
cp -r "$build_dir/demo" "$work/board"
rm -rf "$work/board/CMakeFiles" "$work/frames"
mkdir "$work/frames"
(cd "$work/board" && printf '\ng\n\nx' | "$headless" "$work/frames" > /dev/null)
for frame in 001 003; do
    stream -map rgb -storage-type char "$work/frames/$frame.png" "$work/$frame.rgb"
done

exec 3> "$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "SKIP: Xvfb did not start: $(cat "$work/xvfb.log")"; exit 0; }
export DISPLAY=":$(head -1 "$work/display")"

# Compares a screenshot (PPM) with a frame (640x200 RGB) scaled to 80x25
# cells of the terminal's cell size; finds where in the window the picture
# starts. Prints the number of wrong pixels; exits 0 only if there are none.
# Scaling "nearest" is the program's own (pixel x shows frame pixel
# (2x + 1) * 640 / (2 * width), the nearest to its centre, and the first and
# last pixels the frame's own edges); "covering", for a terminal that scales the frame itself,
# lets a pixel show any frame pixel whose scaled area it overlaps, since
# which row or column a terminal repeats at a seam is its own choice.
# "above-last-row" is nearest scaling for xterm, which draws no sixel band
# that starts below the top of the screen's last text row: the picture is as
# tall as those bands reach, and the foot of the last row under it is black.
# Every pixel row is compared, the last ones included.
cat > "$work/compare.py" <<'PY'
import sys

def read_ppm(path):
    data = open(path, "rb").read()
    fields, position = [], 0
    while len(fields) < 4:
        while data[position:position + 1].isspace():
            position += 1
        if data[position:position + 1] == b"#":
            position = data.index(b"\n", position)
            continue
        end = position
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[position:end])
        position = end
    assert fields[0] == b"P6" and fields[3] == b"255"
    return int(fields[1]), int(fields[2]), data[position + 1:]

shot_path, frame_path, size_path, scaling = sys.argv[1:5]
width, height, shot = read_ppm(shot_path)
frame = open(frame_path, "rb").read()
rows, columns, width_px, height_px = (int(v) for v in open(size_path).read().split())
cell_w, cell_h = width_px // columns, height_px // rows
picture_w, picture_h = 80 * cell_w, 25 * cell_h
cells_h = picture_h
if scaling == "above-last-row":
    picture_h = min(picture_h, (rows - 1) * cell_h // 6 * 6 + 6)

def sources(position, size, frame_size):
    if scaling != "covering":
        if position in (0, size - 1):
            return [0 if position == 0 else frame_size - 1]
        return [(2 * position + 1) * frame_size // (2 * size)]
    first = position * frame_size // size
    last = min(frame_size - 1, ((position + 1) * frame_size - 1) // size)
    return range(first, last + 1)

def expected(x, y):
    if y >= picture_h:
        yield b"\x00\x00\x00"
        return
    for sy in sources(y, picture_h, 200):
        for sx in sources(x, picture_w, 640):
            i = 3 * (sy * 640 + sx)
            yield frame[i:i + 3]

def wrong(ox, oy, step):
    count = 0
    for y in range(0, cells_h, step):
        for x in range(0, picture_w, step):
            i = 3 * ((oy + y) * width + ox + x)
            if not any(all(abs(shot[i + k] - want[k]) <= 3 for k in range(3)) for want in expected(x, y)):
                count += 1
    return count

# The picture starts within the window's border and padding.
offsets = [(ox, oy) for oy in range(0, min(40, height - cells_h) + 1) for ox in range(0, min(40, width - picture_w) + 1)]
if not offsets:
    print("window %dx%d smaller than the picture %dx%d" % (width, height, picture_w, cells_h))
    sys.exit(1)
ox, oy = min(offsets, key=lambda o: wrong(o[0], o[1], 37))
count = wrong(ox, oy, 1)
print("%d wrong pixels of %dx%d (picture %d rows) at +%d+%d (cells %dx%d)" % (count, picture_w, cells_h, picture_h, ox, oy, cell_w, cell_h))
sys.exit(0 if count == 0 else 1)
PY

# The window of the terminal started last, once it is mapped.
find_window() {  # class
    for _ in $(seq 100); do
        local id
        id=$(xdotool search --onlyvisible --class "$1" 2>/dev/null | tail -1 || true)
        if [ -n "$id" ]; then echo "$id"; return 0; fi
        sleep 0.1
    done
    return 1
}

# Waits until the window shows the frame; 20 s at most.
expect_frame() {  # name window frame what
    local result=""
    for _ in $(seq 40); do
        import -window "$2" -depth 8 "$work/shot.ppm" 2> /dev/null || true
        if [ -s "$work/shot.ppm" ] && result=$(python3 "$work/compare.py" "$work/shot.ppm" "$work/$3.rgb" "$work/$1.size" "${scaling:-nearest}" 2>&1); then
            echo "$1: $4: $result"
            return 0
        fi
        sleep 0.5
    done
    mkdir -p "$keep"
    cp "$work/shot.ppm" "$keep/$1-$3.ppm" 2> /dev/null || true
    fail "$1: $4 does not match the frame: $result (screenshot in $keep/$1-$3.ppm)"
    return 1
}

press() {  # window keys...
    local window=$1
    shift
    # No window manager: the keyboard goes to the window under the pointer.
    xdotool mousemove --window "$window" 100 100
    xdotool key "$@"
}

run_terminal() {  # name class command...
    local name=$1 class=$2
    shift 2
    if ! command -v "$1" > /dev/null; then
        echo "SKIP: $name is not installed"
        return 0
    fi
    # The shell inside the terminal notes the terminal's size in cells and
    # pixels, runs the program, and keeps its exit code.
    cat > "$work/$name.sh" <<SH
python3 -c 'import fcntl, struct, termios; print(*struct.unpack("HHHH", fcntl.ioctl(0, termios.TIOCGWINSZ, bytes(8))))' > "$work/$name.size"
cd "$work/board" && ${link_delay_ms:+python3 "$slow_link" "$link_delay_ms"} "$program"
echo \$? > "$work/$name.rc"
SH
    env -u TMUX -u STY TERM=xterm "$@" -e sh "$work/$name.sh" > "$work/$name.log" 2>&1 &
    terminal_pid=$!
    local window=""
    window=$(find_window "$class") || true
    for _ in $(seq 100); do
        [ -n "$window" ] && [ -s "$work/$name.size" ] && break
        sleep 0.1
    done
    if [ -z "$window" ] || ! [ -s "$work/$name.size" ]; then
        echo "SKIP: $name cannot run here: $(tail -3 "$work/$name.log" | tr '\n' ' ')"
        kill "$terminal_pid" 2>/dev/null || true
        terminal_pid=""
        return 0
    fi
    if expect_frame "$name" "$window" 001 "title screen"; then
        press "$window" Return
        sleep 1
        press "$window" g
        if expect_frame "$name" "$window" 003 "chart"; then passed=$((passed + 1)); fi
        press "$window" Return
        sleep 1
        press "$window" x
    fi
    for _ in $(seq 50); do [ -s "$work/$name.rc" ] && break; sleep 0.1; done
    if [ "$(cat "$work/$name.rc" 2>/dev/null)" != 0 ]; then fail "$name: the program did not end with exit code 0"; fi
    kill "$terminal_pid" 2>/dev/null || true
    wait "$terminal_pid" 2>/dev/null || true
    terminal_pid=""
}

# xterm at 80x25 leaves out sixel bands that start below the top of the last
# text row: the picture comes 390 pixel rows tall, not 400, and shows whole.
# With one row more it is 400, the 8x16 font's whole-number scaling (1 by 2).
scaling=above-last-row run_terminal xterm XTerm xterm -ti vt340 -fn 8x16 -geometry 80x25+0+0
scaling=above-last-row run_terminal xterm-26-rows XTerm xterm -ti vt340 -fn 8x16 -geometry 80x26+0+0
# Each terminal's font is named, so that the machine's default monospace
# font (which other packages change) cannot change the cells: xterm's 8x16
# and mlterm's are X core fonts (xfonts-base), kitty's DejaVu Sans Mono.
# mlterm, 10x19 cells: uneven scaling.
run_terminal mlterm mlterm mlterm -w 16 -geometry 80x25+0+0
# kitty scales the 640x200 frame into the cells itself.
kitty_font=(-o "font_family=DejaVu Sans Mono" -o font_size=11)
LIBGL_ALWAYS_SOFTWARE=1 scaling=covering run_terminal kitty kitty kitty --config NONE "${kitty_font[@]}" \
    -o initial_window_width=80c -o initial_window_height=25c

# Behind a link whose answers take 800 ms, longer than the terminal is
# waited for: the picture still comes, over the mosaic shown meanwhile.
slow_link="$(cd "$(dirname "$0")" && pwd)/slow_link.py"
link_delay_ms=800 scaling=above-last-row run_terminal xterm-800ms XTerm xterm -ti vt340 -fn 8x16 -geometry 80x25+0+0
link_delay_ms=800 LIBGL_ALWAYS_SOFTWARE=1 scaling=covering run_terminal kitty-800ms kitty kitty --config NONE \
    "${kitty_font[@]}" -o initial_window_width=80c -o initial_window_height=25c

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "terminal pixels e2e: $passed terminal(s) matched"
