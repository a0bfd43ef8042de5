#!/usr/bin/env bash
# tavx.exe finds the archive behind an executable prefix under Wine.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
source "$here/tavpack-wrapper.sh"
tavpack_wrapper "$build"
python3 "$here/../tools/check_installer.py" "$build/tavpack-wine" "$build/tavx.exe" wine
