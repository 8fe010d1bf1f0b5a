# Part of tests/wertetabelle_cross_test.sh, which sets up the run and
# sources it.
#
# The programs' hardening, the packages and what they hold, and the armhf
# package's refusal on ARMv6.

# The programs' hardening, as the packages carry it.
if [ -n "${mingw-}" ]; then
  # What Explorer and package managers read: the version resource and the
  # manifest, with this build's version.
  version=$(sed -n 's/^WERTETABELLE_VERSION:INTERNAL=//p' "$build/CMakeCache.txt")
  # The manifest's version is four numbers.
  numbers=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
  resources=$("$mingw-windres" -i "$build/wertetabelle.exe" -O rc 2>&1)
  for value in "\"FileVersion\", \"$version\"" "\"ProductVersion\", \"$version\"" '"ProductName", "wertetabelle"' \
               '"OriginalFilename", "wertetabelle.exe"' '"LegalCopyright", "Copyright' '"FileDescription", "' \
               "version=\"\"$numbers.0\"\"" '8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a'; do
    grep -qF -- "$value" <<<"$resources"
    result "the .exe's resources hold $value" $? "$(head -c 3000 <<<"$resources")"
  done
  flags=$("$mingw-objdump" -p "$build/wertetabelle.exe" | sed -n '/^DllCharacteristics/,/^SizeOf/p')
  # High-entropy address space is a 64-bit program's.
  wanted=(NX_COMPAT DYNAMIC_BASE)
  [ "$processor" = i686 ] || wanted+=(HIGH_ENTROPY_VA)
  for flag in "${wanted[@]}"; do
    grep -qw "$flag" <<<"$flags"
    result "the .exe has $flag" $? "$flags"
  done
elif [ "$kind" = wasm ]; then
  head -c 4 "$build/wertetabelle" | cmp -s - <(printf '\0asm')
  result "the program is a WebAssembly module" $? "$(head -c 16 "$build/wertetabelle" | od -c)"
  # A Release module: no debug sections, its buffers zeroed memory.
  sections=$(llvm-objdump-14 -h "$build/wertetabelle")
  ! grep -q debug <<<"$sections" && [ "$(stat -c %s "$build/wertetabelle")" -le 24576 ]
  result "the module is at most 24 KiB, with no debug sections" $? "$(stat -c %s "$build/wertetabelle") bytes: $sections"
else
  type=$(readelf -h "$build/wertetabelle" | grep 'Type:')
  grep -q 'DYN' <<<"$type"
  result "the program is position-independent" $? "$type"
  dynamic=$(readelf -d "$build/wertetabelle")
  grep -q 'BIND_NOW' <<<"$dynamic" && readelf -l "$build/wertetabelle" | grep -q GNU_RELRO
  result "read-only relocations, bound at start" $? "$dynamic"
  if command -v hardening-check >/dev/null; then
    # Debian 12's own start files carry no control-flow protection note, so
    # no program here has one; every other check says yes.
    hardening=$(hardening-check --nocfprotection "$build/wertetabelle" 2>/dev/null)
    result "hardening-check --nocfprotection" $? "$hardening"
  fi
fi

# Raspberry Pi OS calls the ARMv6 of the Raspberry Pi 1, Zero and Zero W
# armhf too. There an armhf program dies at its first instruction, since
# Debian's armhf start files and C library need ARMv7; so the armhf package
# does not install there, and names the armel archive, which runs there.
armhf_on_armv6() {
  local status machine version
  # In a shell of its own, which tells of the signal where nobody reads it.
  status=$( (printf '1\nn\n' | qemu-arm -cpu arm1176 -L "$sysroot" -E LD_LIBRARY_PATH="$sysroot/lib" \
    "$build/wertetabelle" > /dev/null 2>&1; echo $?) 2> /dev/null)
  [ "$status" = 132 ]
  result "the armhf program needs ARMv7: SIGILL on an arm1176" $? \
    "exit status $status: if it runs on ARMv6, the package need not refuse to install there"
  rm -rf "$work/control" "$work/fake"
  dpkg-deb -e "$build"/wertetabelle_*_armhf.deb "$work/control"
  mkdir "$work/fake"
  version=$(sed -n 's/^WERTETABELLE_VERSION:INTERNAL=//p' "$build/CMakeCache.txt")
  armel=$(awk '!/^#/ && $1 == "armel" { print $5 }' "$(dirname "$0")/../packaging/targets")
  for machine in armv6l armv5tel armv7l armv8l aarch64; do
    printf '#!/bin/sh\necho %s\n' "$machine" > "$work/fake/uname"
    chmod +x "$work/fake/uname"
    for action in install upgrade abort-upgrade; do
      PATH="$work/fake:$PATH" sh "$work/control/preinst" "$action" 1.1.0 > "$work/out" 2> "$work/err"
      status=$?
      case $machine/$action in
        armv[56]*/install | armv[56]*/upgrade)
          [ "$status" = 1 ] && [ ! -s "$work/out" ] && grep -q "$machine" "$work/err" &&
            grep -qF "wertetabelle-$version-$armel.tar.gz" "$work/err"
          result "the armhf package refuses to $action on $machine, naming the $armel archive" $? \
            "exit status $status: $(cat "$work/out" "$work/err")" ;;
        *)
          [ "$status" = 0 ] && [ ! -s "$work/out" ] && [ ! -s "$work/err" ]
          result "the armhf package's preinst lets $action go on on $machine" $? \
            "exit status $status: $(cat "$work/out" "$work/err")" ;;
      esac
    done
  done
  # A uname that fails: the install goes on, and says it could not look.
  printf '#!/bin/sh\nexit 1\n' > "$work/fake/uname"
  PATH="$work/fake:$PATH" sh "$work/control/preinst" install > "$work/out" 2> "$work/err"
  status=$?
  [ "$status" = 0 ] && [ ! -s "$work/out" ] && grep -q "uname -m names no processor" "$work/err"
  result "the armhf package's preinst installs where uname fails, and says so" $? \
    "exit status $status: $(cat "$work/out" "$work/err")"
}

check_static() { # path of a static program
  local headers
  headers=$(readelf -l -d "$1")
  ! grep -qE 'INTERP|NEEDED' <<<"$headers"
  result "the static program needs no libraries" $? "$headers"
  printf '1\nn\n' | "${emulator[@]}" "$1" > "$work/out"
  printf '1\nn\n' | "$linux" | cmp -s - "$work/out"
  result "the static program runs" $? "wrote something else"
}

# The packages: every one listed in SHA256SUMS, which checks them.
if [ "$kind" = wasm ]; then
  : # the module is the release's file, as it is
elif [ -z "${mingw-}" ] && [ -z "$package" ]; then
  # No Debian package: the static archive alone.
  (cd "$build" && cmake --build . --target package >/dev/null 2>&1)
  result "package" $? "the package target failed"
  tar -xzf "$build"/wertetabelle-*-linux-"$archive".tar.gz -C "$work"
  check_static "$(ls "$work"/wertetabelle-*-linux-"$archive"/wertetabelle)"
elif (cd "$build" && cmake --build . --target package >/dev/null 2>&1); then
  (cd "$build" && sha256sum --quiet -c SHA256SUMS >/dev/null 2>&1)
  result "SHA256SUMS" $? "$(cat "$build/SHA256SUMS")"
  if [ -n "${mingw-}" ]; then
    zip=$(ls "$build"/wertetabelle-*-windows-"$processor".zip)
    contents=$(python3 -c 'import sys, zipfile; print("\n".join(zipfile.ZipFile(sys.argv[1]).namelist()))' "$zip")
    version=$(sed -n 's/^WERTETABELLE_VERSION:INTERNAL=//p' "$build/CMakeCache.txt")
    for file in wertetabelle.exe LIESMICH.txt LICENSE.txt; do
      grep -qxF "wertetabelle-$version-windows-$processor/$file" <<<"$contents"
      result "zip holds $file" $? "holds: $contents"
    done
    # Notepad and every other Windows editor take CR LF line ends.
    for file in LIESMICH.txt LICENSE.txt; do
      python3 -c 'import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
text = z.read(next(n for n in z.namelist() if n.endswith("/" + sys.argv[2])))
sys.exit(not (text.count(b"\n") > 0 and text.count(b"\n") == text.count(b"\r\n")))' "$zip" "$file"
      result "$file in the zip has CR LF line ends" $? "bare LF or CR found"
    done
  else
    info=$(dpkg-deb --info "$build"/wertetabelle_*_"$package".deb)
    grep -q "^ Architecture: $package\$" <<<"$info" && grep -q '^ Depends: libc6 (>= ' <<<"$info"
    result "$package package" $? "$info"
    [ "$package" != armhf ] || armhf_on_armv6
    tar -xzf "$build"/wertetabelle-*-linux-"$archive".tar.gz -C "$work"
    check_static "$(ls "$work"/wertetabelle-*-linux-"$archive"/wertetabelle)"
  fi
else
  result "package" 1 "the package target failed"
fi
