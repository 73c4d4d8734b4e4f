#!/usr/bin/env bash
# Times other DXF readers on the million-entity text of CadDxfLoadBench.cpp,
# where they are installed: ezdxf (readfile) and LibreCAD (its dxf2pdf
# command, which reads the file and prints it: more than a load). Prints
# seconds and peak memory for each, or why it was skipped.
# Usage: bench/cad_dxf_peers.sh [build tree, default build/release]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tree=${1:-$root/build/release}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
file=$work/million.dxf
ORVANE_CAD_DXF_OUT=$file QT_QPA_PLATFORM=offscreen "$tree/bench/orvane_bench" \
  --benchmark_filter='^CadDxfWriteFile' >/dev/null
echo "file: $(du -m "$file" | cut -f1) MB"
if [ ! -x /usr/bin/time ]; then
  echo "skipped: /usr/bin/time is not installed"
  exit 0
fi
python=
for candidate in /usr/bin/python3 python3; do
  if "$candidate" -c 'import ezdxf' 2>/dev/null; then python=$candidate; break; fi
done
if [ -n "$python" ]; then
  /usr/bin/time -f 'ezdxf readfile: %e s, %M KB peak' "$python" -c 'import sys, ezdxf; ezdxf.readfile(sys.argv[1])' "$file"
else
  echo "ezdxf: skipped (python3 cannot import ezdxf)"
fi
if command -v librecad >/dev/null && QT_QPA_PLATFORM=offscreen librecad dxf2pdf --help >/dev/null 2>&1; then
  QT_QPA_PLATFORM=offscreen /usr/bin/time -f 'LibreCAD dxf2pdf (read and print): %e s, %M KB peak' \
    librecad dxf2pdf -o "$work/million.pdf" "$file" >/dev/null 2>&1 || echo "LibreCAD: dxf2pdf failed"
else
  echo "LibreCAD: skipped (no librecad with dxf2pdf)"
fi
