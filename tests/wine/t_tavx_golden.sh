#!/usr/bin/env bash
# The golden archives extracted by tavx.exe under Wine.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
python3 "$here/../tools/check_golden.py" "$here/../golden" "$build/tavx.exe" wine
