#!/usr/bin/env bash
# Every name the plug-in binding looks up is exported by the program:
#   bound_names.sh PROGRAM BOUND_NAMES
set -euo pipefail
program=${1:?program}
lister=${2:?bound-names program}

bound=$("$lister" | sort)
exported=$(nm -D --defined-only "$program" | awk 'NF == 3 { print $3 }' | sort)
missing=$(comm -23 <(echo "$bound") <(echo "$exported"))
count=$(echo "$bound" | grep -c . || true)
if [ -n "$missing" ]; then
    echo "bound by plug-ins but not exported by $program:" >&2
    echo "$missing" >&2
    exit 1
fi
echo "all $count names a plug-in binds are exported by $program"
