#!/bin/sh
# Runs a test inside a private D-Bus session with an unlocked gnome-keyring (a real Secret
# Service), with HOME and the XDG folders in a temporary folder so the real keyring is never
# touched. Without those tools the test runs as is and skips its keychain cases.
set -eu
if ! command -v dbus-run-session >/dev/null 2>&1 || ! command -v gnome-keyring-daemon >/dev/null 2>&1; then
  exec "$@"
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export HOME="$tmp/home" XDG_RUNTIME_DIR="$tmp/run" XDG_DATA_HOME="$tmp/data" XDG_CONFIG_HOME="$tmp/config" \
       XDG_CACHE_HOME="$tmp/cache"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"
chmod 700 "$XDG_RUNTIME_DIR"
export TIRAVOND_TEST_KEYRING=1
# No display: a keyring prompt (unlock, new keyring) can never appear and wait for someone; it
# fails at once, as the locked-keyring case expects.
unset DISPLAY WAYLAND_DISPLAY
dbus-run-session -- sh -c '
  printf "keyring-for-tests\n" | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &
  keyring=$!
  # Wait (at most ~5 s) until the Secret Service name is on the bus.
  i=0
  while [ $i -lt 50 ] && ! dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q "boolean true"; do
    sleep 0.1; i=$((i + 1))
  done
  status=0
  "$@" || status=$?
  kill "$keyring" 2>/dev/null || true
  wait "$keyring" 2>/dev/null || true
  exit $status' sh "$@"
