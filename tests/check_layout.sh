#!/usr/bin/env bash
# Checks the shape of the source tree; registered with CTest.
#   check_layout.sh qt     ROOT  no file of geometry/, render/, figures/ or document/
#                                includes a Qt header or names a Qt type
#   check_layout.sh layers ROOT  every library folder includes only from itself and the
#                                folders below it
set -euo pipefail
mode=${1:?mode}
root=${2:?source root}
cd "$root"

sources() { [ ! -d "$1" ] || find "$1" -type f \( -name '*.h' -o -name '*.cpp' \) | sort; }

case "$mode" in
qt)
    # Qt headers (<QImage>, <QtCore/...>, <qglobal.h>), Qt classes
    # (QString), the Qt namespace and Qt's global helpers.
    pattern='^\s*#\s*include\s*[<"](Q[A-Za-z0-9_]*|Qt[A-Za-z]*/[^>"]*|q[a-z0-9_]*\.h)[>"]'
    pattern+='|\bQ[A-Z][a-z][A-Za-z0-9]*|\bQt::'
    pattern+='|\bq(Red|Green|Blue|Alpha|Rgba?|Gray|sizetype|u?int(8|16|32|64)?|real|Round|Bound|Max|Min|Abs|FuzzyCompare)\b'
    found=0
    files=$(for dir in geometry render figures document; do sources "$dir"; done)
    if [ -n "$files" ] && grep -nHE "$pattern" $files; then
        found=1
    fi
    if [ "$found" -ne 0 ]; then
        echo "Qt is used above the platform layer (lines above)." >&2
        exit 1
    fi
    echo "no Qt in geometry/, render/, figures/, document/"
    ;;
layers)
    # Lowest first; a folder may include from the folders before it, with
    # the exceptions below.
    order=(platform geometry render figures widgets document drawing dxf hostapi macro app)
    found=0
    for ((i = 0; i < ${#order[@]}; i++)); do
        dir=${order[$i]}
        allowed=("${order[@]:0:$((i + 1))}")
        # The widgets stand on the platform and the renderer only.
        [ "$dir" = widgets ] && allowed=(platform render widgets)
        # The document model stands on the figures and knows no widget.
        [ "$dir" = document ] && allowed=(platform geometry render figures document)
        files=$(sources "$dir")
        [ -n "$files" ] || continue
        # One grep a folder; the folder named by each include is read in bash.
        while IFS= read -r hit; do
            [[ $hit =~ \#[[:space:]]*include[[:space:]]*\"([^/\"]+)/ ]] || continue
            target=${BASH_REMATCH[1]}
            ok=0
            for a in "${allowed[@]}"; do
                [ "$target" = "$a" ] && ok=1
            done
            if [ "$ok" -eq 0 ]; then
                echo "$hit" >&2
                found=1
            fi
        done < <(grep -HE '^\s*#\s*include\s*"[^/"]+/' $files || true)
    done
    if [ "$found" -ne 0 ]; then
        echo "A library includes from a folder above it or outside the libraries (lines above)." >&2
        exit 1
    fi
    echo "every library includes only from its own layer and those below"
    ;;
*)
    echo "unknown mode: $mode" >&2
    exit 2
    ;;
esac
