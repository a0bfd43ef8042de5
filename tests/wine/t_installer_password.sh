#!/usr/bin/env bash
# The installer module's password prompt under Wine for an archive with
# encrypted headers: answered, then cancelled
# (tests/tools/installer_password.py). Screenshots go to BUILD/artefacts/.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
shift
if [ -z "${WINEPREFIX:-}" ] || [ -z "${DISPLAY:-}" ]; then
  source "$here/wine-env.sh" "$build"
fi
python3 "$here/../tools/installer_password.py" "$build" "$@"
