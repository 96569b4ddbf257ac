# The session every end-to-end test of the application runs in: a scratch
# home, library and settings, Xvfb with a window manager and key auto-repeat,
# and helpers that look at the screen and send real X input. Sourced by the
# test scripts after they set app_binary, helper, failure_dir and test_name.
#
# Every step waits by polling for what the user would see or what the
# application records, never for a fixed time; the limits are only there so
# that a broken build fails instead of hanging.

patience="${BRIMLUX_E2E_PATIENCE:-60}"  # seconds any single condition may take to come true
app_binary="$(realpath "$app_binary")"
helper="$(realpath "$helper")"

# Never the user's own screen, not even for a failure's screenshot.
unset DISPLAY WAYLAND_DISPLAY

for tool in Xvfb xdotool openbox xset xprop; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/install-deps.sh installs it)"; exit 1; }
done

scratch="$(mktemp -d "${TMPDIR:-/tmp}/brimlux-e2e.XXXXXX")"
library="$scratch/library"
events="$scratch/data/analytics/events.jsonl"
mkdir -p "$scratch/runtime" "$scratch/data" "$scratch/cache"
chmod 700 "$scratch/runtime"
# Access granted up front: the access question is not part of this path.
printf '[photos]\nauthorizationStatus=3\n' > "$scratch/brimlux.conf"
export BRIMLUX_SETTINGS="$scratch/brimlux.conf" BRIMLUX_DATA_DIR="$scratch/data"
export XDG_CACHE_HOME="$scratch/cache" XDG_RUNTIME_DIR="$scratch/runtime" XDG_CONFIG_HOME="$scratch/config"
export HOME="$scratch/home"
mkdir -p "$HOME"
# No session bus, and none launched: without an address D-Bus forks a helper
# from inside the running application to start one, and under the address
# sanitizer that child can hang on the allocator's lock before it execs, the
# application waiting on it with no window shown.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$scratch/no-session-bus"

xvfb_pid=""
wm_pid=""
app_pid=""
app_status=""

cleanup() {
  if [ -n "$app_pid" ] && kill -0 "$app_pid" 2>/dev/null; then
    kill "$app_pid" 2>/dev/null
    wait "$app_pid" 2>/dev/null
  fi
  if [ -n "$wm_pid" ] && kill -0 "$wm_pid" 2>/dev/null; then
    kill "$wm_pid" 2>/dev/null
    wait "$wm_pid" 2>/dev/null
  fi
  if [ -n "$xvfb_pid" ] && kill -0 "$xvfb_pid" 2>/dev/null; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT
trap 'exit 143' TERM INT HUP

step() { echo "-- $*"; }

fail() {
  echo "FAIL: $*"
  mkdir -p "$failure_dir" 2>/dev/null
  if [ -n "${DISPLAY:-}" ] && "$helper" grab "$failure_dir/${test_name}-failure.png" 2>/dev/null; then
    echo "screen at the failure: $failure_dir/${test_name}-failure.png"
  fi
  if [ -f "$scratch/app.log" ]; then
    cp "$scratch/app.log" "$failure_dir/${test_name}-app.log" 2>/dev/null
    echo "--- application output (last 30 lines)"; tail -n 30 "$scratch/app.log"
  fi
  if [ -f "$events" ]; then echo "--- analytics log"; cat "$events"; fi
  exit 1
}

# wait_for DESCRIPTION COMMAND...: polls until COMMAND succeeds.
wait_for() {
  local what="$1"; shift
  local deadline=$((SECONDS + patience))
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || fail "$what (still not so after ${patience}s)"
    sleep 0.2
  done
}

# The display: Xvfb picks a free number itself, so parallel runs never collide
step "starting Xvfb"
Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp 3>"$scratch/display" >"$scratch/xvfb.log" 2>&1 &
xvfb_pid=$!
display_ready() { [ -s "$scratch/display" ] && grep -q '^[0-9]' "$scratch/display"; }
wait_for "Xvfb to report its display number" display_ready
export DISPLAY=":$(head -n1 "$scratch/display" | tr -dc 0-9)"
export QT_QPA_PLATFORM=xcb
echo "   display $DISPLAY"
server_answers() { xset q >/dev/null 2>&1; }
wait_for "Xvfb to take connections" server_answers
# A held key repeats after 660 ms, 25 times a second, as the X server's defaults have it.
xset r on && xset r rate 660 25 || fail "could not turn key auto-repeat on"
# The window manager owns the screen before the window comes, as on a desktop.
wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
# A window manager that has not taken the screen when half the patience is
# gone is started once more (seen on a loaded machine); its log goes with a
# failure.
for attempt in 1 2; do
  openbox --sm-disable >>"$scratch/wm.log" 2>&1 &
  wm_pid=$!
  deadline=$((SECONDS + patience / 2))
  until wm_ready || [ "$SECONDS" -ge "$deadline" ]; do sleep 0.2; done
  wm_ready && break
  echo "   the window manager did not start (attempt $attempt); its log:"; cat "$scratch/wm.log"
  [ "$attempt" = 2 ] || { kill "$wm_pid" 2>/dev/null; wait "$wm_pid" 2>/dev/null; }
done
wait_for "the window manager to start" wm_ready

# start_app ARGS...: the application on the display, and its window found.
start_app() {
  (cd "$scratch" && exec "$app_binary" "$@") >"$scratch/app.log" 2>&1 &
  app_pid=$!
  window=""
  wait_for "the main window to appear" find_window
  eval "$(xdotool getwindowgeometry --shell "$window")"  # X, Y, WIDTH, HEIGHT
  echo "   window $window at $X,$Y, $WIDTH x $HEIGHT"
  [ "$WIDTH" -ge 1000 ] && [ "$HEIGHT" -ge 700 ] || fail "the window is ${WIDTH}x${HEIGHT}, smaller than the layouts assume"
  xdotool windowfocus "$window" 2>/dev/null
}
app_running() { kill -0 "$app_pid" 2>/dev/null; }
find_window() {
  app_running || fail "the application ended early"
  window="$(xdotool search --onlyvisible --name "${window_title:-^Brimlux$}" 2>/dev/null | head -n1)"
  [ -n "$window" ]
}

pixel() { "$helper" pixel $((X + $1)) $((Y + $2)); }
digest() { "$helper" digest $((X + $1)) $((Y + $2)) "$3" "$4"; }
click() { app_running || fail "the application ended"; xdotool mousemove --window "$window" "$1" "$2" click 1; }
key() { app_running || fail "the application ended"; xdotool key --delay 80 "$@"; }

# The window has stopped changing: two looks a moment apart are the same.
last_still=""
window_still() {
  app_running || fail "the application ended"
  local now; now="$(digest 0 0 "$WIDTH" "$HEIGHT")" || return 1
  if [ -n "$last_still" ] && [ "$now" = "$last_still" ]; then last_still=""; return 0; fi
  last_still="$now"; sleep 0.2; return 1
}
wait_still() { last_still=""; wait_for "the window to settle ($1)" window_still; }

event_count() {
  local n=0
  [ -f "$events" ] && n="$(grep -c "\"event\":\"$1\"" "$events")"
  echo "${n:-0}"
}
has_events() { [ "$(event_count "$1")" -ge "$2" ]; }

