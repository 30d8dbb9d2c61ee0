#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what a desktop sees: the program, the icon, the
# manual page and a menu entry that desktop-file-validate accepts without a remark, whose command starts
# the program in the user's data folder, created on first start and private to the user.
# Usage: install_run.sh BUILD_DIR
set -euo pipefail
build=$1
tmp=$(mktemp -d)
app_pid=""
finish() {
  [ -z "$app_pid" ] || kill "$app_pid" 2>/dev/null || true
  rm -rf "$tmp"
}
trap finish EXIT
trap "exit 1" TERM INT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

prefix="$tmp/prefix"
cmake --install "$build" --prefix "$prefix" >"$tmp/install.log" || {
  cat "$tmp/install.log" >&2
  fail "cmake --install failed"
}

entry="$prefix/share/applications/orvinta.desktop"
[ -x "$prefix/bin/orvinta" ] || fail "no program in bin/"
grep -q '<svg' "$prefix/share/icons/hicolor/scalable/apps/orvinta.svg" || fail "no scalable icon"
[ -f "$entry" ] || fail "no menu entry"

# Not even a hint.
report=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate refused the entry: $report"
[ -z "$report" ] || fail "desktop-file-validate: $report"
key() { sed -n "s/^$1=//p" "$entry"; }
[ "$(key Name)" = Orvinta ] || fail "Name is not Orvinta"
[ -n "$(key Comment)" ] || fail "no Comment"
[ "$(key Icon)" = orvinta ] || fail "the entry does not name the installed icon"
[ "$(key Categories)" = "Education;" ] || fail "Categories are not the one main category Education"
# The manual page and the files a distribution asks for.
[ -n "$(find "$prefix/share/man/man1" -name orvinta.1.gz)" ] || fail "no manual page"
for doc in copyright changelog.gz; do [ -s "$prefix/share/doc/orvinta/$doc" ] || fail "no $doc"; done
command=$(key Exec)
[ -x "$command" ] || fail "the entry's command $command is not an installed executable"

# run_entry EXPECTED_FOLDER [env arguments]: runs the entry's command with that environment and waits
# until the installed program itself (the launcher having handed over to it) runs in the folder; on a
# fresh folder it then waits for the first-run passwords, so it is ended there.
started_in() {
  [ "$(readlink "/proc/$app_pid/exe")" = "$prefix/bin/orvinta" ] && [ "$(readlink "/proc/$app_pid/cwd")" = "$1" ]
}
run_entry() {
  local folder=$1
  shift
  env "$@" QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$tmp" "$command" >"$tmp/run.log" 2>&1 &
  app_pid=$!
  local deadline=$((SECONDS + 30))
  until started_in "$folder"; do
    kill -0 "$app_pid" 2>/dev/null || {
      cat "$tmp/run.log" >&2
      fail "the entry's command ended before the program ran in $folder"
    }
    [ "$SECONDS" -lt "$deadline" ] || fail "the program did not run in $folder"
    sleep 0.1
  done
  kill "$app_pid"
  wait "$app_pid" 2>/dev/null || true
  app_pid=""
  [ "$(stat -c %a "$folder")" = 700 ] || fail "$folder is readable by others"
}

home="$tmp/home"
mkdir "$home"
run_entry "$tmp/data/orvinta" HOME="$home" XDG_DATA_HOME="$tmp/data"
run_entry "$home/.local/share/orvinta" -u XDG_DATA_HOME HOME="$home"
# A relative XDG_DATA_HOME is invalid and ignored, so the default folder is used again.
rm -rf "$home/.local"
run_entry "$home/.local/share/orvinta" HOME="$home" XDG_DATA_HOME="relative/data"
echo "installed the program, the icon and a valid menu entry that starts in the data folder"
