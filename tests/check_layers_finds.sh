#!/usr/bin/env bash
# The layer check of check_layout.sh against a small tree: the host
# interface and the macros include the drawing's view only in the files
# the check lists, and the document anywhere.
#   check_layers_finds.sh CHECK_LAYOUT_SH
set -euo pipefail
check=${1:?path of check_layout.sh}
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/hostapi" "$tree/macro"

failed=0
passes() { bash "$check" layers "$tree" >/dev/null 2>&1; }

printf '#include "document/DrawingModel.h"\n' >"$tree/hostapi/FigureAdapter.h"
printf '#include "document/DrawingModel.h"\n' >"$tree/macro/Bindings.cpp"
printf '#include "drawing/Quarvel.h"\n' >"$tree/hostapi/QvView.cpp"
printf '#include "drawing/Quarvel.h"\n' >"$tree/macro/DrawingBindings.cpp"
if ! passes; then
    echo "the document, or the view in a listed file, refused" >&2
    failed=1
fi
for file in hostapi/FigureAdapter.h macro/Bindings.cpp; do
    printf '#include "drawing/QVDrawing.h"\n' >"$tree/$file"
    if passes; then
        echo "not found: drawing/ in $file" >&2
        failed=1
    fi
    printf '#include "document/DrawingModel.h"\n' >"$tree/$file"
done
[ "$failed" -eq 0 ] || exit 1
echo "the layer check finds the view where it is not listed and passes the document"
