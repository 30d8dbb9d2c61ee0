#!/usr/bin/env bash
# Builds the Debian package from this build and checks it as a distribution would: lintian --pedantic
# must report no error and no warning (its informational and pedantic notes are printed, not failed).
# Usage: package_lint.sh BUILD_DIR
set -euo pipefail
build=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
trap "exit 1" TERM INT

(cd "$build" && cpack -G DEB -B "$tmp" >"$tmp/cpack.log" 2>&1) || {
  cat "$tmp/cpack.log" >&2
  echo "FAIL: cpack could not build the package" >&2
  exit 1
}
debs=("$tmp"/orvinta_*.deb)
[ -f "${debs[0]}" ] || { echo "FAIL: no orvinta_*.deb in $tmp" >&2; exit 1; }
# --fail-on decides the status; the tags are shown either way.
if ! lintian --pedantic --display-info --fail-on error,warning "${debs[0]}" >"$tmp/lintian.log" 2>&1; then
  cat "$tmp/lintian.log" >&2
  echo "FAIL: lintian reports errors or warnings on $(basename "${debs[0]}")" >&2
  exit 1
fi
cat "$tmp/lintian.log"
echo "lintian --pedantic: no errors or warnings on $(basename "${debs[0]}")"
