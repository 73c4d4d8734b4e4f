#!/usr/bin/env bash
# Checks the shape of the source tree; registered with CTest.
#   check_layout.sh qt     ROOT  no file of geometry/, render/, figures/ or document/
#                                includes a Qt header or names a Qt type
#   check_layout.sh layers ROOT  every library folder includes only from itself and the
#                                folders below it; the host interface and the macros
#                                include the drawing's view only in the files listed
#   check_layout.sh vocabulary ROOT
#                                no library file but figures/CommandIds.h writes a command,
#                                notifier or tool number as a bare literal where it passes
#                                or compares one
#   check_layout.sh commit ROOT  undo steps are made and recorded only at the model's commit
#                                point (document/DrawingCommit.cpp, DrawingChange.h) and in
#                                the undo code itself (document/DrawingUndo.cpp)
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
    order=(platform geometry render figures widgets document formats drawing hostapi macro app plugins)
    # The host interface and the macros work on the document (document/);
    # they include drawing/ only where a view is the point.
    view_users=(
        # Binds the host functions to one drawing component, a widget.
        hostapi/HostApi.h
        # Zoom, scrolling, tools, the page and the view's properties.
        hostapi/QvView.cpp
        # Export and printing of what the view draws, the clipboard and the
        # component's dialog-driven file commands.
        hostapi/QvFiles.cpp
        # The component's operations on layers, the selection and undo,
        # which draw the view's handles and repaint it.
        hostapi/QvLayers.cpp
        # The component's figure factories, which select and repaint.
        hostapi/QvCreate.cpp
        # A macro runs on a drawing component, found by its id.
        macro/DrawingBindings.cpp
    )
    found=0
    for ((i = 0; i < ${#order[@]}; i++)); do
        dir=${order[$i]}
        allowed=("${order[@]:0:$((i + 1))}")
        # The widgets stand on the platform and the renderer only.
        [ "$dir" = widgets ] && allowed=(platform render widgets)
        # The document model stands on the figures and knows no widget.
        [ "$dir" = document ] && allowed=(platform geometry render figures document)
        # The file formats stand on the document, never on its view.
        [ "$dir" = formats ] && allowed=(platform geometry render figures document formats)
        # The plug-ins are libraries of their own: they take only the
        # platform and geometry helpers, never the program's drawing code.
        [ "$dir" = plugins ] && allowed=(platform geometry plugins)
        files=$(sources "$dir")
        [ -n "$files" ] || continue
        # One grep a folder; the folder named by each include is read in bash.
        while IFS= read -r hit; do
            [[ $hit =~ \#[[:space:]]*include[[:space:]]*\"([^/\"]+)/ ]] || continue
            target=${BASH_REMATCH[1]}
            ok=0
            # Plug-ins see the host interface's C headers (qv.h, its lists
            # and the plug-in protocol), nothing else of the program.
            [ "$dir" = plugins ] && [[ $hit =~ \#[[:space:]]*include[[:space:]]*\"hostapi/qv[a-z_]*\.h\" ]] && ok=1
            for a in "${allowed[@]}"; do
                [ "$target" = "$a" ] && ok=1
            done
            if [ "$target" = drawing ] && { [ "$dir" = hostapi ] || [ "$dir" = macro ]; }; then
                ok=0
                for v in "${view_users[@]}"; do
                    [ "${hit%%:*}" = "$v" ] && ok=1
                done
            fi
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
vocabulary)
    # The places a command number, a notifier id or a tool kind is passed
    # or compared: each must use the names of figures/CommandIds.h.
    pattern='ExecuteTBCommand\(\s*-?[0-9]+\s*\)'
    pattern+='|\b(SetTool|SelectTool|SetToolMode)\(\s*[0-9]+\s*,'
    pattern+='|\b(ToolIdx|ToolKind|GetToolIdx\(\))\s*(==|!=|=|<|>|<=|>=)\s*[0-9]+'
    pattern+='|\b(AddPropertyEngine|PropertyEngine|AddPropertyListener|RemovePropertyListener|NotifyChange)\(\s*[0-9]+'
    pattern+='|\b(EventId|eventId|ID)\s*(==|!=|=)\s*-?[1-9][0-9]*\b'
    pattern+='|\b[A-Za-z]+Notifier\s*=\s*[0-9]+'
    pattern+='|\bNewCommand(OfClass<[^>]*>)?\([^,()]*,\s*-?[0-9]+\s*,'
    files=$(for dir in platform geometry render figures widgets document formats drawing hostapi macro app plugins; do
        sources "$dir"; done | grep -v '^figures/CommandIds\.h$' || true)
    found=0
    if [ -n "$files" ] && grep -nHE "$pattern" $files; then
        found=1
    fi
    # Numbered cases of a switch over a command, notifier or tool.
    if [ -n "$files" ] && awk '
        FNR == 1 { depth = 0; inside = 0 }
        /switch \((ToolIdx|ID|command|eventId|EventId)\)/ { inside = 1; depth = 0 }
        inside && /^[[:space:]]*case -?[0-9]+:/ { print FILENAME ":" FNR ":" $0; bad = 1 }
        inside { depth += gsub(/\{/, "{"); depth -= gsub(/\}/, "}"); if (depth <= 0 && /\}/) inside = 0 }
        END { exit bad ? 0 : 1 }' $files; then
        found=1
    fi
    if [ "$found" -ne 0 ]; then
        echo "A command, notifier or tool number is written bare (lines above): use figures/CommandIds.h." >&2
        exit 1
    fi
    echo "every command, notifier and tool number is named"
    ;;
commit)
    # A call of the record functions or a step made by hand; declarations
    # (a return type before the name) are no calls.
    pattern='\b(AddUndoAction|RecordInsertUndo|RecordModifyUndo)\s*\(|make_unique<TUndoAction>|new TUndoAction\b'
    files=$(for dir in platform geometry render figures widgets document formats drawing hostapi macro app plugins; do
        sources "$dir"; done | grep -vE '^document/(DrawingUndo\.cpp|DrawingCommit\.cpp|DrawingChange\.h)$' || true)
    hits=$( [ -z "$files" ] || grep -nHE "$pattern" $files \
        | grep -vE '^[^:]+:[0-9]+:\s*(virtual\s+)?void\s+(AddUndoAction|RecordInsertUndo|RecordModifyUndo)\(' \
        | grep -vE '^document/DrawingModel\.h:[0-9]+:\s*RecordModifyUndo\(figure\);' || true)
    if [ -n "$hits" ]; then
        echo "$hits" >&2
        echo "An undo step is recorded by hand (lines above): commit it through the model (document/DrawingChange.h)." >&2
        exit 1
    fi
    echo "every undo step is committed through the model"
    ;;
*)
    echo "unknown mode: $mode" >&2
    exit 2
    ;;
esac
