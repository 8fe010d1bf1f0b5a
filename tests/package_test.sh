#!/usr/bin/env bash
# usage: tests/package_test.sh BUILD_DIR
#
# Installs the build into a scratch prefix and checks the program and its
# manual pages there; then makes the packages into a scratch folder as the
# package target does and checks each: SHA256SUMS, the Debian package's
# fields, lintian and hardening-check, unpacked with dpkg -x; the RPM's
# fields and rpmlint, installed with rpm into a scratch root; the static
# archive unpacked. The program of each runs. Skips (status 77) where a tool
# for Debian packages is missing; the RPM checks only where rpm is at hand.
set -eu
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for tool in dpkg-deb dpkg-shlibdeps groff readelf; do
  command -v "$tool" >/dev/null || { echo "SKIPPED: no $tool here (Debian: dpkg-dev, groff-base, binutils)"; exit 77; }
done
# Every installed or packed copy writes what the program just built does,
# whose bytes the end-to-end tests check.
expected=$(printf '1\nn\n\n' | "$build/wertetabelle"; printf x)
version=$(sed -n 's/^WERTETABELLE_VERSION:INTERNAL=//p' "$build/CMakeCache.txt")
fail() { echo "FAILED: $*"; exit 1; }
checked() { echo "checked: $*"; }

check_program() { # path
  local output
  output=$(printf '1\nn\n\n' | "$1" 2>"$work/err"; printf x)
  [ "$output" = "$expected" ] || fail "$1 wrote something else"
  [ ! -s "$work/err" ] || fail "$1 wrote to standard error"
}

check_manuals() { # folder that holds man1 and de/man1, pages plain or gzipped
  local page warnings
  for page in "$1"/man1/wertetabelle.1* "$1"/de/man1/wertetabelle.1*; do
    [ -s "$page" ] || fail "no manual page $page"
    zcat -f "$page" > "$work/page.1"
    grep -q "^\.TH WERTETABELLE 1 [0-9-]* \"wertetabelle $version\"" "$work/page.1" || fail "$page is not for $version"
    warnings=$(groff -ww -z -man "$work/page.1" 2>&1)
    if command -v mandoc >/dev/null; then
      warnings+=$(mandoc -T lint "$work/page.1" 2>&1)
    fi
    [ -z "$warnings" ] || fail "$page: $warnings"
  done
  grep -q '^\.SH DESCRIPTION' <(zcat -f "$1"/man1/wertetabelle.1*) || fail "the page in man1 is not the English one"
  grep -q '^\.SH BESCHREIBUNG' <(zcat -f "$1"/de/man1/wertetabelle.1*) || fail "the page in de/man1 is not the German one"
}

cmake --install "$build" --prefix "$work/prefix" >/dev/null
check_program "$work/prefix/bin/wertetabelle"
check_manuals "$work/prefix/share/man"
[ "$(cd "$work/prefix" && find . -type f | sort)" = "$(printf '%s\n' ./bin/wertetabelle ./share/man/de/man1/wertetabelle.1.gz ./share/man/man1/wertetabelle.1.gz)" ] ||
  fail "installed more or less than the program and its pages: $(cd "$work/prefix" && find . -type f)"
checked "cmake --install: bin/wertetabelle runs, share/man/man1 (English) and share/man/de/man1 (German) render without warnings"

(cd "$build" && cpack -B "$work/package" >"$work/cpack.log" 2>&1) || fail "cpack: $(cat "$work/cpack.log")"
cd "$work/package"
sha256sum --quiet -c SHA256SUMS || fail "SHA256SUMS does not match: $(cat SHA256SUMS)"
deb=$(ls wertetabelle_*.deb)
# A build without the static program (-DWERTETABELLE_STATIC=OFF, as a
# distribution's package build has it) makes no portable archive.
if [ -d "$build/portable" ]; then
  tgz=$(ls wertetabelle-*-linux-*.tar.gz)
else
  tgz=
fi
rpm_file=$(ls wertetabelle-*.rpm 2>/dev/null || true)
[ "$(cut -d' ' -f3 SHA256SUMS | sort)" = "$(printf '%s\n' "$deb" $tgz $rpm_file | sort)" ] || fail "SHA256SUMS lists: $(cat SHA256SUMS)"
checked "SHA256SUMS lists and matches $deb $tgz $rpm_file"

info=$(dpkg-deb --info "$deb")
for field in 'Package: wertetabelle' "Version: $version" 'Section: utils' 'Depends: libc6 (>= ' 'Description: table of powers of two'; do
  grep -q "^ $field" <<<"$info" || fail "the package has no '$field'"$'\n'"$info"
done
if command -v lintian >/dev/null; then
  findings=$(lintian "$deb" 2>/dev/null | grep -E '^[EW]:' || true)
  [ -z "$findings" ] || fail "lintian: $findings"
  checked "lintian $deb: no errors or warnings"
fi
dpkg -x "$deb" "$work/root"
check_program "$work/root/usr/bin/wertetabelle"
check_manuals "$work/root/usr/share/man"
for doc in copyright changelog.gz; do
  [ -s "$work/root/usr/share/doc/wertetabelle/$doc" ] || fail "the package has no $doc"
done
if command -v hardening-check >/dev/null; then
  # Fortify: "unknown" where the program calls no function that has a
  # fortified form; every other check must say yes.
  # It exits non-zero for the checks it makes beyond these.
  hardening=$(hardening-check "$work/root/usr/bin/wertetabelle" || true)
  for line in 'Position Independent Executable: yes' 'Stack protected: yes' 'Read-only relocations: yes' \
              'Immediate binding: yes'; do
    grep -q "^ $line" <<<"$hardening" || fail "hardening-check: no '$line'"$'\n'"$hardening"
  done
  # Whether a copy can be fortified depends on what the compiler inlines: with
  # the build's own optimisation some are; with a packager's -O it is theirs.
  if grep -q '^CMAKE_CXX_FLAGS:STRING=.*-O' "$build/CMakeCache.txt"; then
    echo "$(grep '^ Fortify Source functions' <<<"$hardening") (a packager's optimisation)"
  else
    grep -qE '^ Fortify Source functions: (yes|unknown)' <<<"$hardening" || fail "hardening-check: $hardening"
  fi
  checked "hardening-check of the packaged program: PIE, stack protector, fortify, read-only relocations, immediate binding"
fi
checked "$deb unpacked (dpkg -x): fields, program runs, both manual pages, copyright and changelog"

if [ -n "$rpm_file" ]; then
  fields=$(rpm -qp --qf 'License: %{LICENSE}\nGroup: %{GROUP}\nPackager: %{PACKAGER}\nSummary: %{SUMMARY}\n' "$rpm_file")
  for field in 'License: MIT' 'Group: Applications/Text' 'Packager: wertetabelle developers' 'Summary: Table of powers of two'; do
    grep -q "^$field" <<<"$fields" || fail "the RPM has no '$field'"$'\n'"$fields"
  done
  rpm -qp --qf '[%{FILEFLAGS:fflags} %{FILENAMES}\n]' "$rpm_file" | grep -qx 'l /usr/share/licenses/wertetabelle/LICENSE' ||
    fail "the RPM has no %license file"
  rpm -qp --changelog "$rpm_file" | head -1 | grep -q -- "- $version-1\$" || fail "the RPM's changelog does not begin with $version"
  if command -v rpmlint >/dev/null; then
    findings=$(rpmlint -c "$source_dir/packaging/rpm/rpmlint.toml" "$rpm_file" 2>/dev/null |
               grep -E '^wertetabelle' | grep -vE ': (E: no-signature|W: no-url-tag)$' || true)
    [ -z "$findings" ] || fail "rpmlint: $findings"
    checked "rpmlint $rpm_file: nothing but no-signature and no-url-tag"
  fi
  # Debian's rpm warns that it is not Debian's package manager.
  rpm --root "$work/rpm-root" --initdb
  rpm --root "$work/rpm-root" --nodeps -i "$rpm_file" 2>"$work/rpm.log" || fail "rpm -i: $(cat "$work/rpm.log")"
  check_program "$work/rpm-root/usr/bin/wertetabelle"
  check_manuals "$work/rpm-root/usr/share/man"
  [ -s "$work/rpm-root/usr/share/licenses/wertetabelle/LICENSE" ] || fail "the RPM installed no licence"
  checked "$rpm_file installed with rpm -i into a scratch root: fields, program runs, both manual pages, licence"
fi

# The portable archive: one folder, the static program and its papers.
if [ -z "$tgz" ]; then
  echo "no static program in this build: no portable archive to check"
  exit 0
fi
folder=${tgz%.tar.gz}
tar -xzf "$tgz" -C "$work"
[ "$(tar -tzf "$tgz" | cut -d/ -f1 | sort -u)" = "$folder" ] || fail "$tgz does not unpack into $folder/"
for file in wertetabelle LICENSE LIESMICH; do
  [ -s "$work/$folder/$file" ] || fail "$tgz has no $file"
done
headers=$(readelf -l -d "$work/$folder/wertetabelle")
! grep -qE 'INTERP|NEEDED' <<<"$headers" || fail "the program in $tgz is not static"
readelf -h "$work/$folder/wertetabelle" | grep -q 'Type: *DYN' || fail "the program in $tgz is not a static PIE"
check_program "$work/$folder/wertetabelle"
check_manuals "$work/$folder/share/man"
checked "$tgz unpacked: one folder, the static PIE program runs, both manual pages, licence and read-me"
