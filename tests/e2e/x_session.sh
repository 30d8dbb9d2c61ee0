# Shared by the end-to-end run and scripts/screenshots (sourced, not run): an X server of our own,
# the program started on it in a folder, signing in by typing, and the sidebar items found on the
# screen. Every wait polls with a deadline; nothing relies on a fixed pause.
# The caller sets: program (the executable), probe (screen_probe), session_dir (an empty folder).

# The window titles hold "—", which xdotool matches only in a UTF-8 locale: one fixed locale for the
# tools and the program, whatever the caller's environment sets (often none at all).
export LC_ALL=C.UTF-8
unset LANGUAGE

xvfb_pid=""
app_pid=""
# Geometry of the main window, set by wait_for_main_window.
win_id="" win_x=0 win_y=0 win_w=0 win_h=0
# Middle rows of the sidebar items, top to bottom, set by find_nav_items.
nav_rows=()

program_alive() { [ -z "$app_pid" ] || kill -0 "$app_pid" 2>/dev/null; }

# wait_until SECONDS COMMAND...: polls COMMAND until it succeeds; fails at the deadline or as soon as
# the program has ended.
wait_until() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    program_alive || return 1
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

# An Xvfb display of our own. Its number is drawn at random far above the small numbers that other
# programs on the machine pick by hand; a number in use makes that Xvfb fail at once, and another is
# drawn. Xvfb writes the number to the file once it accepts connections.
xvfb_started() { grep -q '^[0-9]' "$1" || { kill -0 "$xvfb_pid" 2>/dev/null && return 1; }; }
start_display() {
  local numbers="$session_dir/display"
  for _ in 1 2 3 4 5 6 7 8; do
    : >"$numbers"
    Xvfb ":$((1000 + RANDOM % 30000))" -displayfd 3 -screen 0 "${1:-1366x768x24}" -nolisten tcp \
      3>"$numbers" 2>"$session_dir/xvfb.log" &
    xvfb_pid=$!
    wait_until 30 xvfb_started "$numbers" || break
    if grep -q '^[0-9]' "$numbers"; then
      DISPLAY=":$(head -n1 "$numbers")"
      export DISPLAY
      return 0
    fi
  done
  echo "Xvfb did not start:" >&2
  cat "$session_dir/xvfb.log" >&2
  return 1
}

# start_program FOLDER: the program on the normal X platform plugin, never the offscreen one, and never
# on a Wayland session that the caller may be running in.
start_program() {
  mkdir -p "$session_dir/runtime"
  chmod 700 "$session_dir/runtime"
  (cd "$1" && exec env -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$session_dir/runtime" \
    "$program") >"$session_dir/program.log" 2>&1 &
  app_pid=$!
}

# wait_for_exit SECONDS: waits for the program to end by itself and sets exit_status to its exit
# status, or to "still running". Not in a subshell: only this shell can collect the status.
exit_status=""
program_ended() { ! kill -0 "$app_pid" 2>/dev/null; }
wait_for_exit() {
  wait_until "$1" program_ended || true
  if ! program_ended; then
    exit_status="still running"
    return
  fi
  exit_status=0
  wait "$app_pid" || exit_status=$?
  app_pid=""
}

# Titles of the mapped windows, one per line (for failure reports).
visible_windows() {
  local id
  for id in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
    printf '  window %s: %s\n' "$id" "$(xdotool getwindowname "$id" 2>/dev/null)"
  done
}

# find_window PATTERN: prints the id of a mapped window whose title matches.
find_window() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1 | grep .; }

window_titled() { [ "$(xdotool getwindowname "$1" 2>/dev/null)" = "$2" ]; }

# sign_in USER PASSWORD: types into the sign-in window. No entry has the focus at first, so Tab
# reaches the user name (which starts as "admin") and Tab again the password.
sign_in() {
  local login
  login=$(find_window 'Login$') || return 1
  timeout 20 xdotool windowfocus --sync "$login" || return 1
  xdotool key --clearmodifiers Tab ctrl+a
  xdotool type --delay 15 "$1"
  xdotool key Tab
  xdotool type --delay 15 "$2"
  xdotool key Return
}

main_window_ready() {
  local id
  id=$(find_window 'Premium') || return 1
  eval "$(xdotool getwindowgeometry --shell "$id" | sed 's/^/geo_/')"
  # The main window takes the screen's size once it is built.
  [ "${geo_WIDTH:-0}" -ge 1100 ] || return 1
  win_id=$id win_x=$geo_X win_y=$geo_Y win_w=$geo_WIDTH win_h=$geo_HEIGHT
}

wait_for_main_window() { wait_until "${1:-30}" main_window_ready; }

# find_nav_items COUNT: waits until the sidebar shows COUNT item texts and keeps their rows.
nav_items_shown() {
  mapfile -t nav_rows < <("$probe" nav-items "$win_x" "$win_y" "$win_h")
  [ "${#nav_rows[@]}" -eq "$1" ]
}
find_nav_items() { wait_until "${2:-30}" nav_items_shown "$1"; }

# The marked item's strip at the left edge of the item turns to the accent colour.
item_marked() { [ "$("$probe" pixel $((win_x + 13)) "$1")" = "#00d4aa" ]; }

# open_item INDEX: clicks the item and waits until it shows as marked.
open_item() {
  local row=${nav_rows[$1]}
  timeout 20 xdotool mousemove --sync $((win_x + 120)) "$row" click 1 || return 1
  wait_until "${2:-30}" item_marked "$row"
}

# hover_item INDEX: moves the pointer onto an unmarked item and waits for its hovered look. The main
# window shows it only once it has handled everything before, and never while a box blocks it.
item_hovered() { [ "$("$probe" pixel $((win_x + 20)) "$1")" = "#1e2d3d" ]; }
hover_item() {
  local row=${nav_rows[$1]}
  timeout 20 xdotool mousemove --sync $((win_x + 120)) "$row" || return 1
  wait_until "${2:-30}" item_hovered "$row"
}

stop_session() {
  [ -z "$app_pid" ] || kill "$app_pid" 2>/dev/null || true
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
  app_pid="" xvfb_pid=""
}
