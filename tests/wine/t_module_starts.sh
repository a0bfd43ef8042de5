#!/usr/bin/env bash
# The installer module starts under Wine, takes its command line and exits 0.
set -euo pipefail
build=$1
for args in "" "/s" "-S extra \"quoted arg\""; do
  code=0
  # shellcheck disable=SC2086
  eval wine "$build/tavsfx.exe" $args || code=$?
  if [ "$code" -ne 0 ]; then
    echo "tavsfx.exe $args exited with $code" >&2
    exit 1
  fi
done
