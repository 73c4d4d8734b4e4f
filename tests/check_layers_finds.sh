#!/usr/bin/env bash
# The layer check of check_layout.sh against a small tree: each include from
# a folder it may not use fails it, the allowed ones pass.
#   check_layers_finds.sh CHECK_LAYOUT_SH
set -euo pipefail
check=${1:?path of check_layout.sh}
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT

# folder, the include, whether the check must pass
cases=(
    'formats drawing/QVDrawing.h fail'
    'formats app/MainForm.h fail'
    'formats widgets/ToolBar.h fail'
    'formats document/DrawingModel.h pass'
    'formats platform/Metafile.h pass'
    'document formats/DxfImport.h fail'
    'drawing formats/DxfImport.h pass'
    'app formats/DxfImport.h pass'
)

failed=0
for row in "${cases[@]}"; do
    read -r dir include expected <<<"$row"
    rm -rf "${tree:?}"/*
    mkdir -p "$tree/$dir"
    printf '#include "%s"\n' "$include" >"$tree/$dir/Some.cpp"
    if bash "$check" layers "$tree" >/dev/null 2>&1; then outcome=pass; else outcome=fail; fi
    if [ "$outcome" != "$expected" ]; then
        echo "$dir/ including $include: the check gave $outcome, not $expected" >&2
        failed=1
    fi
done
[ "$failed" -eq 0 ] || exit 1
echo "the layer check refuses every include from above and passes the allowed ones"
