#!/usr/bin/env bash
# The installer module's replace and rename prompts under Wine, answered with
# xdotool: Yes, No, Yes to all, No to all, Rename, Cancel
# (tests/tools/installer_prompts.py). Screenshots go to BUILD/artefacts/.
# Extra arguments pick scenarios.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
shift
if [ -z "${WINEPREFIX:-}" ] || [ -z "${DISPLAY:-}" ]; then
  source "$here/wine-env.sh" "$build"
fi
python3 "$here/../tools/installer_prompts.py" "$build" "$@"
