#!/usr/bin/env bash
# The program as a user first meets it: with an empty home it starts, shows its main window,
# and on the session's request to end (SIGTERM) shuts down in order, exiting 0 and leaving its
# settings file but no saved system project (nothing in it changed). With a second argument
# the program opens that file, which is expected to fail with a message box still open when
# the request to end comes.
set -u
exe="$1"
file="${2:-}"
if [ -z "${DISPLAY:-}" ]; then
  echo "skipped: no display"
  exit 77
fi
home="$(mktemp -d)"
trap 'kill -9 "$pid" 2>/dev/null; rm -rf "$home"' EXIT
mkdir -m 700 "$home/run"
export HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache" XDG_DATA_HOME="$home/data" \
  XDG_RUNTIME_DIR="$home/run" GDK_BACKEND=x11 NO_AT_BRIDGE=1 LANG=ja_JP.UTF-8
if [ -n "$file" ]; then "$exe" "$file" >"$home/out.log" 2>&1 & else "$exe" >"$home/out.log" 2>&1 & fi
pid=$!
# The main window appears once the start-up has run.
for _ in $(seq 1 300); do
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "the program ended during start-up:"; cat "$home/out.log"; exit 1
  fi
  if xwininfo -root -tree 2>/dev/null | grep -q 'TrHound2'; then break; fi
  sleep 0.1
done
if ! xwininfo -root -tree 2>/dev/null | grep -q 'TrHound2'; then
  echo "no main window after 30 s"; cat "$home/out.log"; exit 1
fi
# The failed open shows its message box once the main window is there.
[ -z "$file" ] || sleep 2
kill -TERM "$pid"
for _ in $(seq 1 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then echo "still running 30 s after SIGTERM"; exit 1; fi
wait "$pid"
status=$?
[ "$status" -eq 0 ] || { echo "exit status $status"; cat "$home/out.log"; exit 1; }
settings="$(find "$home/config" -name 'trhound2.ini' | head -1)"
[ -n "$settings" ] || { echo "no settings file under $home/config"; find "$home"; exit 1; }
# The settings file is UTF-16 with a byte-order mark.
text="$(iconv -f UTF-16 -t UTF-8 "$settings" | tr -d '\r')"
grep -q '^InitInstance=1$' <<<"$text" || { echo "settings file lacks the start count:"; echo "$text"; exit 1; }
saved="$(find "$home" -iname 'trhound2.trh' | head -1)"
[ -z "$saved" ] || { echo "unchanged system project saved as $saved"; exit 1; }
echo "started, showed the main window and exited in order"
