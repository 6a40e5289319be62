#!/usr/bin/env bash
# The program as a user meets it: the real trhound2 on a display of its own, a project given on
# its command line, the mouse and keys sent by xdotool. After each step the view area the
# program keeps in its settings ("App/View*") must have moved as the view's navigation says,
# and the screen must agree with what the helper tool paints for that area (>= 99 % of the
# view's pixels). Saving rewrites the project with its view-state block; a restart with the
# file shows the same view again. Every wait is on a condition with a bounded time.
#   EndToEnd.sh TRHOUND2 E2E_TOOL
set -u
exe="$1"
tool="$2"
for need in xvfb-run xdotool import compare iconv; do
  command -v "$need" >/dev/null || { echo "skipped: $need is not installed"; exit 77; }
done
# A display of our own at a known size and resolution, whatever display ctest runs under.
if [ -z "${E2E_INNER:-}" ]; then
  E2E_INNER=1 exec xvfb-run -a -s "-screen 0 1920x1080x24 -dpi 96 -nolisten tcp" bash "$0" "$@"
fi

work="$(mktemp -d)"
pid=""
cleanup() {
  [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null
  if [ -n "${E2E_KEEP:-}" ]; then echo "kept $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT
home="$work/home"
mkdir -p "$home/run" && chmod 700 "$home/run"
export HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache" XDG_DATA_HOME="$home/data" \
  XDG_RUNTIME_DIR="$home/run" GDK_BACKEND=x11 GTK_THEME=Adwaita NO_AT_BRIDGE=1 LANG=ja_JP.UTF-8 LC_ALL= \
  GSETTINGS_BACKEND=memory \
  TRH_TEST_REPORT="$work/report.txt"
project="$work/街区.trh"
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
# Polls a command until it succeeds, at most $1 seconds.
wait_for() {
  local limit="$1"
  shift
  local end=$((SECONDS + limit))
  while ! "$@"; do
    [ "$SECONDS" -ge "$end" ] && return 1
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.05
  done
}

report_read() {
  [ -s "$TRH_TEST_REPORT" ] || return 1
  read -r _ paints < <(sed -n 1p "$TRH_TEST_REPORT")
  read -r _ vx vy vw vh < <(sed -n 2p "$TRH_TEST_REPORT")
  [ -n "${vh:-}" ] && [ "$vw" -gt 0 ] && [ "$vh" -gt 0 ]
}
settings_file() {
  ini="$(find "$home/config" -name trhound2.ini 2>/dev/null | head -1)"
  [ -n "$ini" ]
}
# One number of the settings file's [App] section.
setting() {
  iconv -f UTF-16 -t UTF-8 "$ini" 2>/dev/null | tr -d '\r' |
    awk -v key="$1" '/^\[/{s=($0=="[App]")} s && index($0, key "=")==1 {v = substr($0, length(key) + 2); sub(/\(.*/, "", v); print v; exit}'
}
view_state() { echo "$(setting ViewCX) $(setting ViewCY) $(setting ViewDX) $(setting ViewDY)"; }

# Grabs the view's part of the screen and compares it with the tool's painting of the kept
# view area; true when at least 99 % of the pixels agree.
agreement=""
agrees() {
  report_read || return 1
  import -window root -crop "${vw}x${vh}+${vx}+${vy}" +repage "$work/grab.png" 2>/dev/null || return 1
  "$tool" render "$project" "$ini" "$vw" "$vh" "$work/painted.png" 2>"$work/render.log" || return 1
  local differing
  differing="$(compare -metric AE "$work/grab.png" "$work/painted.png" null: 2>&1)"
  differing="${differing%% *}"
  [[ "$differing" =~ ^[0-9]+$ ]] || return 1
  agreement=$((100 - differing * 100 / (vw * vh)))
  [ "$((differing * 100))" -le "$((vw * vh))" ]
}
# The view must come to agree with the painting within a few seconds (a paint may be on its way).
check_agrees() {
  if ! wait_for 10 agrees; then
    fail "$1: the screen does not agree with the painted view (${agreement:-no} % agreeing)"
    cp "$work/grab.png" "$work/grab-$2.png" 2>/dev/null
    cp "$work/painted.png" "$work/painted-$2.png" 2>/dev/null
  fi
}

# Numbers compared with a relative tolerance: near A B [TOLERANCE]
near() { awk -v a="$1" -v b="$2" -v t="${3:-0.001}" 'BEGIN { d = a - b; if (d < 0) d = -d; s = (b < 0 ? -b : b); exit !(d <= t * (s > 1 ? s : 1)) }'; }
# World coordinates compared to within 1.5 pixels of the view before the step: near_w A B
near_w() { awk -v a="$1" -v b="$2" -v u="$dx" -v w="$vw" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(d <= 1.5 * u / w) }'; }
# The world x or y of a screen offset from the view's centre before the step: off_x PIXELS
off_x() { awk -v c="$cx" -v d="$dx" -v w="$vw" -v p="$1" 'BEGIN{print c + (p - w/2) * d/w}'; }
off_y() { awk -v c="$cy" -v d="$dy" -v h="$vh" -v p="$1" 'BEGIN{print c - (p - h/2) * d/h}'; }
# The view writes its area key by key: settled when two reads a moment apart agree.
state_settled() {
  local first
  first="$(view_state)"
  sleep 0.15
  [ "$(view_state)" = "$first" ]
}
state_changed() { [ "$(view_state)" != "$1" ]; }

start() {
  : >"$work/out.log"
  rm -f "$TRH_TEST_REPORT"
  "$exe" "$@" >>"$work/out.log" 2>&1 &
  pid=$!
  wait_for 30 report_read || { echo "the map view was never painted:"; cat "$work/out.log"; exit 1; }
  wait_for 10 settings_file || { echo "no settings file"; exit 1; }
  wait_for 10 test -n "$(setting ViewDX)" || { echo "the view kept no area"; exit 1; }
  main="$(xdotool search --sync --onlyvisible --pid "$pid" --name 'TrHound2' 2>/dev/null | head -1)"
  [ -n "$main" ] || { echo "no main window"; exit 1; }
}
stop() {
  kill -TERM "$pid"
  wait_for 30 bash -c "! kill -0 $pid 2>/dev/null"
  if kill -0 "$pid" 2>/dev/null; then fail "still running 30 s after the request to end"; fi
  wait "$pid" 2>/dev/null
  pid=""
}
# Sends one input step to the view with the pointer over (cx, cy) and waits for the kept view
# area to change; the pointer leaves the view again so that no tooltip covers the grab.
step() {
  local name="$1" x="$2" y="$3"
  shift 3
  before="$(view_state)"
  xdotool mousemove "$x" "$y"
  xdotool "$@"
  if ! wait_for 10 state_changed "$before"; then
    fail "$name: the view did not move"
  fi
  wait_for 10 state_settled
  xdotool mousemove 2 2
  read -r cx cy dx dy <<<"$before"
  read -r ncx ncy ndx ndy <<<"$(view_state)"
}

"$tool" write "$project" || exit 1

# ---- Start with the project on the command line.
start "$project"
xdotool windowactivate --sync "$main" 2>/dev/null || xdotool windowfocus --sync "$main"
check_agrees "after start" start
ox=$((vx + vw / 2))
oy=$((vy + vh / 2))

# A wheel notch away from the user zooms in by 2 and the point under the cursor stays there:
# the centre goes half the way towards it.
px=$((ox + vw / 4))
py=$((oy))
step "wheel in" "$px" "$py" click 4
near "$ndx" "$(awk -v d="$dx" 'BEGIN{print d/2}')" || fail "wheel in: width $dx -> $ndx, not halved"
near_w "$ncx" "$(awk -v c="$cx" -v p="$(off_x $((px - vx)))" 'BEGIN{print (c + p)/2}')" ||
  fail "wheel in: centre x $cx -> $ncx, the point under the cursor did not stay"
check_agrees "after the wheel in" wheel-in
step "wheel out" "$px" "$py" click 5
near "$ndx" "$(awk -v d="$dx" 'BEGIN{print d*2}')" || fail "wheel out: width $dx -> $ndx, not doubled"
check_agrees "after the wheel out" wheel-out

# A left drag moves the map with the pointer: the centre goes the other way by as much.
before="$(view_state)"
xdotool mousemove "$ox" "$oy" mousedown 1
xdotool mousemove $((ox + 60)) $((oy + 20))
xdotool mousemove $((ox + 120)) $((oy + 40))
xdotool mouseup 1
wait_for 10 state_changed "$before" || fail "drag: the view did not move"
wait_for 10 state_settled
xdotool mousemove 2 2
read -r cx cy dx dy <<<"$before"
read -r ncx ncy ndx ndy <<<"$(view_state)"
near_w "$ncx" "$(off_x $((vw / 2 - 120)))" ||
  fail "drag: centre x $cx -> $ncx"
near_w "$ncy" "$(off_y $((vh / 2 - 40)))" ||
  fail "drag: centre y $cy -> $ncy"
near "$ndx" "$dx" || fail "drag: width $dx -> $ndx"
check_agrees "after the drag" drag

# PageUp zooms in at the cursor, PageDown out.
step "PageUp" "$ox" "$oy" key Prior
near "$ndx" "$(awk -v d="$dx" 'BEGIN{print d/2}')" 0.01 || fail "PageUp: width $dx -> $ndx"
check_agrees "after PageUp" pageup
step "PageDown" "$ox" "$oy" key Next
near "$ndx" "$(awk -v d="$dx" 'BEGIN{print d*2}')" 0.01 || fail "PageDown: width $dx -> $ndx"
check_agrees "after PageDown" pagedown

# An arrow scrolls by a line: the centre moves left, the size stays.
step "Left" "$ox" "$oy" key Left
awk -v a="$ncx" -v b="$cx" 'BEGIN{exit !(a < b)}' || fail "Left: centre x $cx -> $ncx"
near "$ndx" "$dx" || fail "Left: width $dx -> $ndx"
near_w "$ncy" "$cy" || fail "Left: centre y $cy -> $ncy"
check_agrees "after Left" left

# Home centres the view on the point under the cursor.
hx=$((ox - vw / 5))
hy=$((oy + vh / 6))
step "Home" "$hx" "$hy" key Home
near_w "$ncx" "$(off_x $((hx - vx)))" ||
  fail "Home: centre x $cx -> $ncx, not $(off_x $((hx - vx)))"
near_w "$ncy" "$(off_y $((hy - vy)))" ||
  fail "Home: centre y $cy -> $ncy, not $(off_y $((hy - vy)))"
check_agrees "after Home" home

# F5 paints the view again. (That it does so once per press and not while held down, the
# key logic's own test shows: GTK paints the view at times of its own, as its overlay scroll
# bars fade, so paints cannot be counted here.)
xdotool mousemove "$ox" "$oy"
report_read
painted_before="$paints"
xdotool key F5
wait_for 10 bash -c "[ \"\$(sed -n 1p '$TRH_TEST_REPORT' | cut -d' ' -f2)\" -gt $painted_before ]" ||
  fail "F5 did not paint the view"
xdotool mousemove 2 2

# PrintScreen puts the active window (the main window) on the clipboard, as a picture other
# programs read and with the program's image information; a second press within a second
# adds nothing.
if command -v xclip >/dev/null; then
  read -r wx wy ww wh < <(xdotool getwindowgeometry --shell "$main" |
    awk -F= '/^X=/{x=$2} /^Y=/{y=$2} /^WIDTH=/{w=$2} /^HEIGHT=/{h=$2} END{print x, y, w, h}')
  has_picture() { xclip -selection clipboard -t TARGETS -o 2>/dev/null | grep -qx 'image/png'; }
  echo empty | xclip -selection clipboard
  xdotool key Print
  wait_for 10 has_picture || fail "PrintScreen put no picture on the clipboard"
  pressed=$SECONDS
  xclip -selection clipboard -t TARGETS -o 2>/dev/null | grep -qx 'VLT7-Image-Info' ||
    fail "the clipboard lacks the image information"
  xclip -selection clipboard -t image/png -o >"$work/clip.png" 2>/dev/null
  import -window root -crop "${ww}x${wh}+${wx}+${wy}" +repage "$work/window.png"
  differing="$(compare -metric AE "$work/clip.png" "$work/window.png" null: 2>&1)"
  # The one thing that may differ: a fading overlay scroll bar (a few hundred pixels).
  [[ "${differing%% *}" =~ ^[0-9]+$ ]] && [ "${differing%% *}" -le $((ww * wh / 1000)) ] ||
    fail "the clipboard picture differs from the window in ${differing} pixels"
  echo empty | xclip -selection clipboard
  xdotool key Print
  if [ $((SECONDS - pressed)) -lt 1 ]; then
    has_picture && fail "a second PrintScreen within a second copied again"
  fi
fi

# Ctrl+S rewrites the file with the view-state block of the view as it stands.
kept="$(view_state)"
stamp="$(stat -c %Y.%s "$project")"
sleep 1.1  # the file's time has one-second steps
xdotool key ctrl+s
wait_for 10 bash -c "[ \"\$(stat -c %Y.%s '$project')\" != '$stamp' ]" || fail "Ctrl+S did not rewrite the file"
read -r _ bcx bcy bdx bdy < <("$tool" readback "$project") || fail "the saved file has no view state"
read -r cx cy dx dy <<<"$kept"
{ near "${bcx:-0}" "$cx" 0.0001 && near "${bcy:-0}" "$cy" 0.0001 && near "${bdx:-0}" "$dx" 0.001; } ||
  fail "the saved view state ($bcx $bcy $bdx $bdy) is not the view's ($kept)"
stop

# ---- A restart shows the saved file, opened by Ctrl+O with its path typed into the file
# dialog, with the view it was left with.
start
opened="$work/reopen.trh"  # a plain name: xdotool types it through the keyboard map
cp "$project" "$opened"
project="$opened"
before="$(view_state)"
xdotool mousemove "$ox" "$oy" key ctrl+o
dialog=""
find_dialog() {
  dialog="$(xdotool search --onlyvisible --pid "$pid" --name '.' 2>/dev/null | grep -vx "$main" | head -1)"
  [ -n "$dialog" ]
}
if wait_for 10 find_dialog; then
  read -r gx gy gw gh < <(xdotool getwindowgeometry --shell "$dialog" |
    awk -F= '/^X=/{x=$2} /^Y=/{y=$2} /^WIDTH=/{w=$2} /^HEIGHT=/{h=$2} END{print x, y, w, h}')
  # Keys go to the window under the pointer on a display without a window manager, and to
  # the one given the focus. A "/" typed into the dialog opens its location field.
  xdotool mousemove $((gx + gw / 2)) $((gy + gh / 2))
  xdotool windowfocus --sync "$dialog" 2>/dev/null
  xdotool type --delay 20 "$opened"
  xdotool key Return
  wait_for 10 bash -c "! xdotool search --onlyvisible --pid $pid --name . 2>/dev/null | grep -vqx $main" ||
    { fail "the file dialog stayed open"; import -window root "$work/dialog.png"; }
  xdotool mousemove 2 2
  wait_for 10 state_changed "$before" || fail "Ctrl+O: the opened file's view was not shown"
  wait_for 10 state_settled
else
  fail "Ctrl+O showed no file dialog"
fi
read -r ncx ncy ndx ndy <<<"$(view_state)"
{ near "$ncx" "$cx" 0.0001 && near "$ncy" "$cy" 0.0001 && near "$ndx" "$dx" 0.001; } ||
  fail "restart: view ($ncx $ncy $ndx) is not the saved one ($kept)"
check_agrees "after the restart" restart
stop

if [ "$failures" -gt 0 ]; then
  echo "$failures failures; program output:"
  cat "$work/out.log"
  E2E_KEEP=1
  exit 1
fi
echo "the program showed, moved, saved and restored the view as the user asked"
