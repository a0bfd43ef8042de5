#!/usr/bin/env bash
# The installer module run with /s under Wine: extraction, exit codes,
# Setup and Presetup programs, TempMode, Delete, SavePath and shortcuts
# (tests/tools/installer_silent.py). Extra arguments pick scenarios.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
shift
# Run alone, it needs the prefix and display that run-all provides.
if [ -z "${WINEPREFIX:-}" ] || [ -z "${DISPLAY:-}" ]; then
  source "$here/wine-env.sh" "$build"
fi
python3 "$here/../tools/installer_silent.py" "$build" "$@"
