#!/usr/bin/env bash
# usage: tests/package_test.sh BUILD_DIR
#
# Installs the build into a scratch prefix and checks the program and its
# manual page there; then makes the packages into a scratch folder as the
# package target does, checks them against SHA256SUMS and lintian, unpacks
# each and runs the program it holds. Skips (status 77) where a tool for
# Debian packages is missing.
set -eu
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for tool in dpkg-deb dpkg-shlibdeps groff readelf; do
  command -v "$tool" >/dev/null || { echo "SKIPPED: no $tool here (Debian: dpkg-dev, groff-base, binutils)"; exit 77; }
done
expected=$(printf '\nGeben Sie die Anzahl der Werte ein, die berechnet werden sollen.\t\n\tZahl n = 0 : 1\n\tZahl n = 1 : 2\n\n\tZahl n = 0 : 1\n\tZahl n = 1 : 1\n\n\nWollen Sie eine weitere Anzahl eingeben? (J)a oder (N)ein?Und tschuess ...x')
fail() { echo "FAILED: $*"; exit 1; }

check_program() { # path
  local output
  output=$(printf '1\nn\n\n' | "$1" 2>"$work/err"; printf x)
  [ "$output" = "$expected" ] || fail "$1 wrote something else"
  [ ! -s "$work/err" ] || fail "$1 wrote to standard error"
}

check_manual() { # path, plain or gzipped
  local warnings
  zcat -f "$1" > "$work/page.1"
  warnings=$(groff -ww -z -man "$work/page.1" 2>&1)
  if command -v mandoc >/dev/null; then
    warnings+=$(mandoc -T lint "$work/page.1" 2>&1)
  fi
  [ -z "$warnings" ] || fail "$1: $warnings"
}

cmake --install "$build" --prefix "$work/prefix" >/dev/null
check_program "$work/prefix/bin/wertetabelle"
check_manual "$work/prefix/share/man/man1/wertetabelle.1.gz"
[ "$(ls -A "$work/prefix/share/man/man1")" = wertetabelle.1.gz ] || fail "installed more than the program and its page"
echo "installed: bin/wertetabelle, share/man/man1/wertetabelle.1.gz"

(cd "$build" && cpack -B "$work/package" >/dev/null)
cd "$work/package"
sha256sum --quiet -c SHA256SUMS || fail "SHA256SUMS does not match: $(cat SHA256SUMS)"
deb=$(ls wertetabelle_*.deb)
tgz=$(ls wertetabelle-*-linux-*.tar.gz)
[ "$(cut -d' ' -f3 SHA256SUMS | sort)" = "$(printf '%s\n' "$deb" "$tgz" | sort)" ] || fail "SHA256SUMS lists: $(cat SHA256SUMS)"

info=$(dpkg-deb --info "$deb")
for field in 'Package: wertetabelle' 'Section: utils' 'Depends: libc6 (>= ' 'Description: Zweierpotenzen'; do
  grep -q "^ $field" <<<"$info" || fail "the package has no '$field'"$'\n'"$info"
done
if command -v lintian >/dev/null; then
  findings=$(lintian "$deb" 2>/dev/null | grep -E '^[EW]:' || true)
  [ -z "$findings" ] || fail "lintian: $findings"
fi
dpkg -x "$deb" "$work/root"
check_program "$work/root/usr/bin/wertetabelle"
check_manual "$work/root/usr/share/man/man1/wertetabelle.1.gz"
for doc in copyright changelog.gz; do
  [ -s "$work/root/usr/share/doc/wertetabelle/$doc" ] || fail "the package has no $doc"
done
echo "package $deb installs and runs"

# The portable archive: one folder, the static program and its papers.
folder=${tgz%.tar.gz}
tar -xzf "$tgz" -C "$work"
[ "$(tar -tzf "$tgz" | cut -d/ -f1 | sort -u)" = "$folder" ] || fail "$tgz does not unpack into $folder/"
for file in wertetabelle wertetabelle.1 LICENSE LIESMICH; do
  [ -s "$work/$folder/$file" ] || fail "$tgz has no $file"
done
headers=$(readelf -l -d "$work/$folder/wertetabelle")
! grep -qE 'INTERP|NEEDED' <<<"$headers" || fail "the program in $tgz is not static"
check_program "$work/$folder/wertetabelle"
check_manual "$work/$folder/wertetabelle.1"
echo "archive $tgz unpacks and its static program runs"
