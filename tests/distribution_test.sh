#!/usr/bin/env bash
# usage: tests/distribution_test.sh debian|rpm SOURCE_ARCHIVE
#
# Builds the source archive as a distribution would, with its own tools and
# flags. debian: the archive unpacked twice, in two folders, each with
# packaging/debian copied to debian/ and built by dpkg-buildpackage; lintian
# (pedantic) on the .changes prints no E: or W: line, both builds give the
# same .deb bytes, and autopkgtest runs the end-to-end tests against the
# installed program. rpm: rpmbuild -ta with a macro file that stands in for
# Fedora's CMake macros and flags; the packages hold the program, its debug
# information and its sources, and rpmlint prints nothing but no-signature
# and no-url-tag.
set -euo pipefail
# A distribution's build starts from its own flags alone, not from any that
# the calling environment (CI's -Werror) holds.
unset CFLAGS CXXFLAGS CPPFLAGS LDFLAGS
kind=$1
archive=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
source_dir=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
name=$(basename "$archive" .tar.gz)      # wertetabelle-VERSION
version=${name#wertetabelle-}
fail() { echo "FAILED: $*"; exit 1; }
checked() { echo "checked: $*"; }

debian() {
  local run started
  for run in one two; do
    mkdir -p "$work/$run"
    cp "$archive" "$work/$run/wertetabelle_$version.orig.tar.gz"
    tar -xzf "$archive" -C "$work/$run"
    cp -r "$work/$run/$name/packaging/debian" "$work/$run/$name/debian"
    started=$SECONDS
    (cd "$work/$run/$name" && dpkg-buildpackage -us -uc) > "$work/$run.log" 2>&1 ||
      fail "dpkg-buildpackage in $run: $(tail -30 "$work/$run.log")"
    echo "dpkg-buildpackage ($run) took $((SECONDS - started)) s, its tests $(grep -o 'Total Test time (real) = *[0-9.]* sec' "$work/$run.log")"
  done
  local changes deb
  changes=$(ls "$work"/one/wertetabelle_*.changes)
  lintian -I --pedantic "$changes" > "$work/lintian.txt" 2>&1 || true
  cat "$work/lintian.txt"
  ! grep -qE '^[EW]:' "$work/lintian.txt" || fail "lintian found errors or warnings"
  checked "lintian -I --pedantic on $(basename "$changes")"
  for deb in "$work"/one/*.deb; do
    cmp -s "$deb" "$work/two/$(basename "$deb")" || fail "$(basename "$deb") differs between two build folders"
  done
  checked "two builds in different folders give the same bytes: $(cd "$work/one" && ls ./*.deb | tr '\n' ' ')"
  autopkgtest "$changes" -- null > "$work/autopkgtest.log" 2>&1 ||
    fail "autopkgtest: $(tail -40 "$work/autopkgtest.log")"
  grep -E 'PASS|FAIL|SKIP' "$work/autopkgtest.log" | tail -5
  checked "autopkgtest against the installed package"
}

rpm_build() {
  local top="$work/rpmbuild" package
  rpmbuild -ta --nodeps --load "$source_dir/tests/fedora-macros" --define "_topdir $top" "$archive" \
    > "$work/rpmbuild.log" 2>&1 || fail "rpmbuild: $(tail -40 "$work/rpmbuild.log")"
  grep -o 'Total Test time (real) = *[0-9.]* sec' "$work/rpmbuild.log" || true
  local rpms paths
  # A list, one path a line, and an array of the same paths: a path may hold a space.
  rpms=$(find "$top/RPMS" -name '*.rpm' | sort)
  mapfile -t paths <<<"$rpms"
  for package in wertetabelle wertetabelle-debuginfo wertetabelle-debugsource; do
    grep -q "/$package-$version-" <<<"$rpms" || fail "no $package package among: $rpms"
  done
  rpm -qlp "$(grep /wertetabelle-debugsource- <<<"$rpms")" > "$work/sources.txt"
  for file in main.cpp dialogue.cpp reader.cpp output.cpp tables.cpp; do
    grep -q "/src/$file\$" "$work/sources.txt" || fail "the debugsource package has no src/$file: $(cat "$work/sources.txt")"
  done
  rpm -qlp "$(grep '/wertetabelle-[0-9]' <<<"$rpms")" | grep -qx /usr/bin/wertetabelle || fail "no /usr/bin/wertetabelle"
  checked "rpmbuild -ta: $(basename -a "${paths[@]}" | tr '\n' ' ')"
  rpmlint -c "$source_dir/packaging/rpm/rpmlint.toml" "${paths[@]}" "$(find "$top/SRPMS" -name '*.rpm')" > "$work/rpmlint.txt" 2>&1 || true
  cat "$work/rpmlint.txt"
  ! grep -E '^[^ ]+: [EW]: ' "$work/rpmlint.txt" | grep -vE ': (E: no-signature|W: no-url-tag)$' ||
    fail "rpmlint printed more than no-signature and no-url-tag"
  checked "rpmlint: nothing but no-signature and no-url-tag"
}

case $kind in
  debian) debian ;;
  rpm) rpm_build ;;
  *) echo "unknown kind: $kind" >&2; exit 2 ;;
esac
