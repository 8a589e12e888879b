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

# The previous session's server log is kept beside the new one.
mkdir -p "$work/home"
chmod 700 "$work/home"
echo "sessão anterior" >"$work/home/server.log"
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
grep -q '^sessão anterior$' "$work/home/server.log.1" 2>/dev/null || fail "server.log.1 was not kept"
grep -q 'zep-server escutando' "$work/home/server.log" || fail "the new server.log is not the new session's"
[ -x "$root/build/$preset/bin/zep-batch" ] || fail "zep-batch was not built"

# A build's progress: a line per tenth of its steps, nothing of the build log itself.
progress=$(for i in $(seq 1 40); do echo "[$i/40] Building CXX object x$i.o"; echo "warning: w$i"; done |
  "$root/scripts/build-progress")
[ "$(printf '%s\n' "$progress" | wc -l)" -eq 10 ] || { echo "FAIL: progress lines: $progress"; exit 1; }
[ "$(printf '%s\n' "$progress" | tail -n 1)" = "scripts/run: build 100% (40/40)" ] ||
  { echo "FAIL: last progress line: $progress"; exit 1; }
[ -z "$(echo 'ninja: no work to do.' | "$root/scripts/build-progress")" ] ||
  { echo "FAIL: progress shown for a build with nothing to do"; exit 1; }
echo "scripts/run: quiet, tidy, picture saved"
