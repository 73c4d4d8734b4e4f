#!/usr/bin/env bash
# Starts the built program the way scripts/run does, as a user who has never
# run it (a new, empty home), on a virtual screen when xvfb-run is there
# (offscreen otherwise). Waits until the program has made the user's folders
# and its GUI file, checks them, and stops it.
set -euo pipefail

if [ "${1:-}" = "--inside" ]; then
    program=$2
    "$program" &
    pid=$!
    config="$HOME/.config/Orvane/Orvane/Normal.dat"
    data="$HOME/.local/share/Orvane/Orvane"
    ready=0
    for _ in $(seq 1 300); do
        if [ -s "$config" ] && [ -d "$data/Textures" ]; then
            ready=1
            break
        fi
        if ! kill -0 "$pid" 2>/dev/null; then
            echo "the program ended before it was ready" >&2
            wait "$pid" || true
            exit 1
        fi
        sleep 0.1
    done
    # Running still, a moment after its first GUI file appeared.
    sleep 0.5
    alive=0
    kill -0 "$pid" 2>/dev/null && alive=1
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    [ "$ready" = 1 ] || { echo "no Normal.dat or folders after 30 s" >&2; exit 1; }
    [ "$alive" = 1 ] || { echo "the program did not keep running" >&2; exit 1; }
    for kind in blocks plugins macros Textures; do
        [ -d "$data/$kind" ] || { echo "no folder $kind" >&2; exit 1; }
        mode=$(stat -c %a "$data/$kind")
        case "$mode" in
            7[0-5][0-5]) ;;
            *) echo "folder $kind is writable by others ($mode)" >&2; exit 1 ;;
        esac
    done
    echo "first start: folders and Normal.dat made"
    exit 0
fi

program=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -m 700 "$home/runtime"
export HOME="$home" XDG_RUNTIME_DIR="$home/runtime"
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME
if command -v xvfb-run >/dev/null 2>&1; then
    unset QT_QPA_PLATFORM
    exec xvfb-run -a -s "-screen 0 1280x900x24" bash "$0" --inside "$program"
fi
export QT_QPA_PLATFORM=offscreen
exec bash "$0" --inside "$program"
