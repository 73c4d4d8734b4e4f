#!/usr/bin/env bash
# Compares the functions a program exports with the host interface's lists:
#   exported_names.sh PROGRAM LIST_NAMES [only|among-others]
# Every listed qv name must be exported by PROGRAM, and no other qv name.
# With "only" (the default) nothing else that PROGRAM defines may be visible
# either (but the few symbols every program gets from the C runtime and the
# linker); a sanitizer build exports everything, so there it is
# "among-others".
set -euo pipefail
program=${1:?program}
lister=${2:?list-names program}
mode=${3:-only}

listed=$("$lister" | sort)
exported=$(nm -D --defined-only "$program" | awk 'NF == 3 { print $3 }' | sort)

missing=$(comm -23 <(echo "$listed") <(echo "$exported" | grep '^qv' || true))
[ "$mode" = only ] || exported=$(echo "$exported" | grep '^qv' || true)
extra=$(echo "$exported" | grep -vE '^(_IO_stdin_used|__bss_start|_edata|_end|_init|_fini|__data_start|data_start|__dso_handle)$' \
    | comm -13 <(echo "$listed") - || true)
count=$(echo "$listed" | grep -c . || true)
duplicates=$("$lister" | sort | uniq -d)

status=0
if [ -n "$missing" ]; then
    echo "listed but not exported by $program:" >&2
    echo "$missing" >&2
    status=1
fi
if [ -n "$extra" ]; then
    echo "exported by $program but not listed:" >&2
    echo "$extra" >&2
    status=1
fi
if [ -n "$duplicates" ]; then
    echo "listed twice:" >&2
    echo "$duplicates" >&2
    status=1
fi
[ "$status" -eq 0 ] && echo "$count listed functions, all exported; nothing else ($mode)"
exit "$status"
