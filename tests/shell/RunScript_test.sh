#!/usr/bin/env bash
# The main command, headless on a fresh demo home: it opens the module and saves its picture,
# leaves no temporary folder behind, keeps the build log to itself and shows no false alarm of
# the offscreen platform.
#   RunScript_test.sh SOURCE_DIR PRESET
set -euo pipefail
root="$1"
preset="$2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
out="$work/output"
before=$(ls -d /tmp/zep-xdg.* 2>/dev/null | sort || true)

fail() {
  echo "FAIL: $1"
  echo "--- output of scripts/run:"
  cat "$out"
  exit 1
}

if ! env -u XDG_RUNTIME_DIR -u DISPLAY -u WAYLAND_DISPLAY TMPDIR="$work" ZEP_HOME="$work/home" XDG_CONFIG_HOME="$work/config" \
    ZEP_PRESET="$preset" "$root/scripts/run" --headless "$work/shot.png" >"$out" 2>&1; then
  fail "scripts/run failed"
fi
[ -s "$work/shot.png" ] || fail "no picture of the window was saved"
after=$(ls -d /tmp/zep-xdg.* 2>/dev/null | sort || true)
if ls -d "$work"/zep-xdg.* >/dev/null 2>&1 || [ "$before" != "$after" ]; then
  fail "a temporary runtime folder was left behind"
fi
if grep -q 'propagateSizeHints' "$out"; then fail "the offscreen platform's warning was shown"; fi
if grep -qE '^\[[0-9]+/[0-9]+\] |^ninja: |^bootstrap: |Build files have been written' "$out"; then
  fail "the build log was shown"
fi
grep -q '^scripts/run: zep-server on 127.0.0.1:' "$out" || fail "the server's address was not told"
echo "scripts/run: quiet, tidy, picture saved"
