#!/usr/bin/env bash
# Trees packed by tavpack.exe come back byte-exact from tavx.exe under Wine.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
source "$here/tavpack-wrapper.sh"
tavpack_wrapper "$build"
python3 "$here/../tools/roundtrip.py" "$build/tavpack-wine" "$build/tavx.exe" wine
