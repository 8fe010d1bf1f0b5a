#!/usr/bin/env bash
# usage: tests/package_test.sh BUILD_DIR
#
# Installs the build into a scratch prefix and checks the program and its
# manual page there; then builds the Debian package, unpacks it into a
# scratch root and runs the program it installs.
set -eu
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
expected=$(printf '\nGeben Sie die Anzahl der Werte ein, die berechnet werden sollen.\t\n\tZahl n = 0 : 1\n\tZahl n = 1 : 2\n\n\tZahl n = 0 : 1\n\tZahl n = 1 : 1\n\n\nWollen Sie eine weitere Anzahl eingeben? (J)a oder (N)ein?Und tschuess ...x')

check_program() { # path
  local output
  output=$(printf '1\nn\n\n' | "$1" 2>"$work/err"; printf x)
  [ "$output" = "$expected" ] || { echo "FAILED: $1 wrote something else"; exit 1; }
  [ ! -s "$work/err" ] || { echo "FAILED: $1 wrote to standard error"; exit 1; }
}

check_manual() { # path
  local warnings
  warnings=$(groff -ww -z -man "$1" 2>&1)
  if command -v mandoc >/dev/null; then
    warnings+=$(mandoc -T lint "$1" 2>&1)
  fi
  [ -z "$warnings" ] || { echo "FAILED: $1: $warnings"; exit 1; }
}

cmake --install "$build" --prefix "$work/prefix" >/dev/null
check_program "$work/prefix/bin/wertetabelle"
check_manual "$work/prefix/share/man/man1/wertetabelle.1"
echo "installed: bin/wertetabelle, share/man/man1/wertetabelle.1"

(cd "$build" && cpack -G DEB -B "$work/package" >/dev/null)
deb=$(ls "$work"/package/*.deb)
info=$(dpkg-deb --info "$deb")
for field in 'Package: wertetabelle' 'Section: utils' 'Depends: libc6' 'Description: Wertetabelle'; do
  grep -q "^ $field" <<<"$info" || { echo "FAILED: the package has no '$field'"; echo "$info"; exit 1; }
done
dpkg -x "$deb" "$work/root"
check_program "$work/root/usr/bin/wertetabelle"
check_manual "$work/root/usr/share/man/man1/wertetabelle.1"
echo "package $(basename "$deb") installs and runs"
