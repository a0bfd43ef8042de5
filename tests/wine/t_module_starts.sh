#!/usr/bin/env bash
# The installer module starts under Wine, finds the archive attached to it,
# and a silent run (/s, also with further arguments) extracts every file into
# the folder the script names and exits 0.
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/tree/sub"
printf 'alpha\r\n' > "$work/tree/a.txt"
head -c 70000 /dev/urandom > "$work/tree/sub/b.bin"
printf 'Title=Module test\r\nPath=.\\out\r\n' > "$work/script.txt"
"$build/../host/tavpack" -q --sfx "$build/tavsfx.exe" -c "$work/script.txt" \
  -o "$work/setup.exe" "$work/tree" 2>/dev/null ||
  wine "$build/tavpack.exe" -q --sfx "$build/tavsfx.exe" -c "$work/script.txt" \
    -o "$work/setup.exe" "$work/tree"

for args in "/s" "/s extra \"quoted arg\"" "-S"; do
  rm -rf "$work/out"
  code=0
  # shellcheck disable=SC2086
  (cd "$work" && eval timeout 120 wine setup.exe $args) || code=$?
  if [ "$code" -ne 0 ]; then
    echo "setup.exe $args exited with $code" >&2
    exit 1
  fi
  cmp "$work/tree/a.txt" "$work/out/a.txt"
  cmp "$work/tree/sub/b.bin" "$work/out/sub/b.bin"
done
