#!/usr/bin/env bash
# The installer module's dialogs under Wine, driven with xdotool: start
# dialog, Install, Cancel, license, the summary box after a damaged file
# (tests/tools/installer_gui.py). Screenshots go to BUILD/artefacts/.
# Extra arguments pick scenarios.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
shift
if [ -z "${WINEPREFIX:-}" ] || [ -z "${DISPLAY:-}" ]; then
  source "$here/wine-env.sh" "$build"
fi
python3 "$here/../tools/installer_gui.py" "$build" "$@"
