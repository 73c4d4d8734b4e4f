#!/usr/bin/env bash
# The vocabulary check of check_layout.sh against a small tree: each bare
# form it looks for fails it, the named forms pass.
#   check_vocabulary_finds.sh CHECK_LAYOUT_SH
set -euo pipefail
check=${1:?path of check_layout.sh}
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/drawing" "$tree/app" "$tree/figures"
# The vocabulary header itself may hold numbers.
printf 'enum class TCommandId : int { cmPenWidth = 97 };\n' >"$tree/figures/CommandIds.h"

bare=(
    'q.ExecuteTBCommand(97);'
    'cad->ExecuteTBCommand( -1 );'
    'SelectTool(4, "TLine");'
    'SetTool(5, "TMove", nullptr);'
    'if (ToolIdx == 9) {}'
    'if (tool->ToolKind != 3) {}'
    'AddPropertyEngine(166, 0, "", 0);'
    'PropertyEngine(128);'
    'NotifyChange(12);'
    'group->EventId = 128;'
    'if (eventId == 128) {}'
    'if (ID == 171) {}'
    'enum : int32_t { PenWidthNotifier = 97 };'
    'NewCommandOfClass<TToolCommand>(name, 128, 11, nullptr);'
    $'switch (ToolIdx) {\n    case 4: break;\n}'
)
named=(
    'q.ExecuteTBCommand(CommandNumber(TCommandId::cmPenWidth));'
    'SelectTool(toolFigure, "TLine");'
    'if (ToolIdx == toolDelete) {}'
    'PropertyEngine(evTool);'
    'if (EventId != 0) {}'
    'if (ID == TCommandId::cmPluginVerb) {}'
    'enum : int32_t { PenWidthNotifier = evPenWidth };'
    $'switch (ToolIdx) {\n    case toolFigure: break;\n}'
    $'switch (menuIndex) {\n    case 4: break;\n}'
)

failed=0
for line in "${bare[@]}"; do
    printf '%s\n' "$line" >"$tree/drawing/Bad.cpp"
    if bash "$check" vocabulary "$tree" >/dev/null 2>&1; then
        echo "not found: $line" >&2
        failed=1
    fi
done
rm -f "$tree/drawing/Bad.cpp"
for line in "${named[@]}"; do
    printf '%s\n' "$line" >>"$tree/app/Good.cpp"
done
if ! bash "$check" vocabulary "$tree" >/dev/null 2>&1; then
    echo "named forms refused:" >&2
    bash "$check" vocabulary "$tree" >&2 || true
    failed=1
fi
[ "$failed" -eq 0 ] || exit 1
echo "the vocabulary check finds every bare form and passes the named ones"
