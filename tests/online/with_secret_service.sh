#!/usr/bin/env bash
# Runs a command with a private D-Bus session and an unlocked gnome-keyring as its Secret
# Service, in throw-away HOME and runtime folders. Exit 77 (skipped) when the tools are missing.
# With --locked first, the keyring daemon runs but no keyring is ever opened.
set -euo pipefail
mode=unlocked
if [ "${1:-}" = "--locked" ]; then
  mode=locked
  shift
fi
for tool in dbus-run-session gnome-keyring-daemon; do
  if ! command -v "$tool" >/dev/null; then
    echo "with_secret_service: $tool is not installed; skipping" >&2
    exit 77
  fi
done
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/home/.cache" "$scratch/home/.local/share/keyrings" "$scratch/run"
chmod 700 "$scratch/run"
export HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/run"
unset DISPLAY WAYLAND_DISPLAY
status=0
export RUNEDEEP_KEYRING_MODE=$mode
dbus-run-session -- bash -c '
  if [ "$RUNEDEEP_KEYRING_MODE" = locked ]; then
    eval "$(gnome-keyring-daemon --components=secrets --daemonize </dev/null)"
    export RUNEDEEP_SECRET_SERVICE_LOCKED=1
  else
    eval "$(printf "\n" | gnome-keyring-daemon --unlock --components=secrets --daemonize)"
    export RUNEDEEP_SECRET_SERVICE=1
  fi
  "$@"
  status=$?
  [ -n "${GNOME_KEYRING_PID:-}" ] && kill "$GNOME_KEYRING_PID" 2>/dev/null
  exit $status' with_secret_service "$@" || status=$?
exit $status
