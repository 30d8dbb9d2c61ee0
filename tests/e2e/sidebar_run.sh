#!/usr/bin/env bash
# One run of the built program on a real X server: in an empty folder with prepared accounts and a small
# institute, sign in by typing into the window, open every screen from the sidebar by clicking, close
# the window. Fails on a crash, a window that does not appear, a screen that does not open, a window
# without its icon, or a non-zero exit status.
# Usage: sidebar_run.sh PROGRAM SAMPLE_INSTITUTE SCREEN_PROBE
set -euo pipefail
program=$1
institute=$2
probe=$3
session_dir=$(mktemp -d)
# shellcheck source=x_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/x_session.sh"

finish() {
  stop_session
  rm -rf "$session_dir"
}
trap finish EXIT
trap "exit 1" TERM INT

fail() {
  echo "FAIL: $*" >&2
  if [ -n "$app_pid" ] && program_ended; then
    wait_for_exit 1
    echo "the program ended with status $exit_status" >&2
  fi
  echo "windows on the display:" >&2
  visible_windows >&2 || true
  echo "program output:" >&2
  cat "$session_dir/program.log" >&2 || true
  if [ -n "$xvfb_pid" ]; then
    kill -0 "$xvfb_pid" 2>/dev/null || echo "Xvfb on $DISPLAY has ended" >&2
    cat "$session_dir/xvfb.log" >&2 || true
  fi
  exit 1
}

work="$session_dir/work"
mkdir "$work"
(cd "$work" && "$institute") || fail "the sample institute could not be written"

start_display || fail "no X server"
start_program "$work"

wait_until 30 find_window 'Orvinta — Login' >/dev/null || fail "the sign-in window did not appear"
login=$(find_window 'Orvinta — Login')
sign_in admin admin-pw || fail "could not type into the sign-in window"
signed_in_or_refused() { main_window_ready || find_window '^Login Failed$' >/dev/null; }
wait_until 30 signed_in_or_refused && main_window_ready || fail "the main window did not appear after signing in"
window_titled "$win_id" "Orvinta — Premium v3.0" || fail "the sign-in window was not replaced by the main window"
[ "$login" = "$win_id" ] || fail "the main window is not the top-level window of the sign-in"

# The window manager's icon of the window, set from the program's own SVG.
# Only the first icon's width and height are printed.
icon=$(xprop -id "$win_id" -f _NET_WM_ICON 32c ' = $0, $1\n' _NET_WM_ICON)
[[ $icon =~ \ =\ [1-9][0-9]*,\ [1-9] ]] || fail "the window carries no icon: $icon"

items=("Dashboard" "Students" "Attendance" "Fee Billing" "Invoices" "Staff Access" "Data Mgmt" "Reports")
find_nav_items "${#items[@]}" 30 || fail "expected ${#items[@]} sidebar items for admin, found ${#nav_rows[@]}"
for i in "${!items[@]}"; do
  open_item "$i" 30 || fail "clicking \"${items[$i]}\" did not open its screen"
done
# Every screen opened in the same window, and no box is left open: the window still answers the pointer.
hover_item 0 30 || fail "the main window no longer answers the pointer"
[ "$(xdotool search --onlyvisible --name '.' | wc -l)" -eq 1 ] || fail "another window is open"

"$probe" close "$win_id" || fail "could not ask the window to close"
wait_for_exit 30
[ "$exit_status" = 0 ] || fail "closing the window ended the program with status: $exit_status"
echo "signed in, opened ${#items[@]} screens from the sidebar, closed with status 0"
