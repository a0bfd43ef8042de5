# Sourced: writes BUILD/tavpack-wine, a program that runs tavpack.exe under
# Wine, for checks that take the packer as one program path.
tavpack_wrapper() {
  local build=$1
  cat > "$build/tavpack-wine" <<SH
#!/bin/sh
exec wine "$build/tavpack.exe" "\$@"
SH
  chmod +x "$build/tavpack-wine"
}
