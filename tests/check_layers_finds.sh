#!/usr/bin/env bash
# The layer check of check_layout.sh against a small tree: each include from
# a folder a file may not use fails it, the allowed ones pass. The host
# interface and the macros include the drawing's view only in the files the
# check lists, and the document anywhere.
#   check_layers_finds.sh CHECK_LAYOUT_SH
set -euo pipefail
check=${1:?path of check_layout.sh}
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT

# file, the include, whether the check must pass
cases=(
    'formats/Some.cpp drawing/QVDrawing.h fail'
    'formats/Some.cpp app/MainForm.h fail'
    'formats/Some.cpp widgets/ToolBar.h fail'
    'formats/Some.cpp document/DrawingModel.h pass'
    'formats/Some.cpp platform/Metafile.h pass'
    'document/Some.cpp formats/DxfImport.h fail'
    'drawing/Some.cpp formats/DxfImport.h pass'
    'app/Some.cpp formats/DxfImport.h pass'
    'hostapi/FigureAdapter.h document/DrawingModel.h pass'
    'macro/Bindings.cpp document/DrawingModel.h pass'
    'hostapi/QvView.cpp drawing/Quarvel.h pass'
    'macro/DrawingBindings.cpp drawing/Quarvel.h pass'
    'hostapi/FigureAdapter.h drawing/QVDrawing.h fail'
    'macro/Bindings.cpp drawing/QVDrawing.h fail'
)

failed=0
for row in "${cases[@]}"; do
    read -r file include expected <<<"$row"
    rm -rf "${tree:?}"/*
    mkdir -p "$tree/$(dirname "$file")"
    printf '#include "%s"\n' "$include" >"$tree/$file"
    if bash "$check" layers "$tree" >/dev/null 2>&1; then outcome=pass; else outcome=fail; fi
    if [ "$outcome" != "$expected" ]; then
        echo "$file including $include: the check gave $outcome, not $expected" >&2
        failed=1
    fi
done
[ "$failed" -eq 0 ] || exit 1
echo "the layer check refuses every include from above and passes the allowed ones"
