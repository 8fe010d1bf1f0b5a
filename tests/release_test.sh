#!/usr/bin/env bash
# usage: tests/release_test.sh
#
# packaging/release.sh refuses to make a release, before it builds anything,
# when the work tree is not clean or when a copy of the version differs from
# CMakeLists.txt; it exits non-zero and names the file.
# Each case runs in a clone of this checkout's commit, changed for the case.
# Skips (status 77) outside a git checkout, as in the source archive.
set -u
source_dir=$(cd "$(dirname "$0")/.." && pwd)
[ -e "$source_dir/.git" ] && command -v git >/dev/null || { echo "SKIPPED: not a git checkout"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

refuses() { # case, the file the message must name, command that changes the clone
  rm -rf "$work/clone" "$work/out"
  git clone -q "$source_dir" "$work/clone"
  (cd "$work/clone" && git config user.email test@example.org && git config user.name test && eval "$3")
  local message status
  message=$(cd "$work/clone" && bash packaging/release.sh "$work/out" 2>&1)
  status=$?
  if [ "$status" = 0 ] || ! grep -q "$2" <<<"$message" || [ -e "$work/out" ]; then
    echo "FAILED: $1: status $status, wrote ${work}/out: $([ -e "$work/out" ] && echo yes || echo no): $message"
    failed=1
  else
    echo "checked: $1: refused, naming $2"
  fi
}

# Each case raises the version to a release of 9.9.9 and leaves one copy behind.
bump='sed -i -e "s/^project(wertetabelle VERSION [0-9.]*/project(wertetabelle VERSION 9.9.9/" -e "s/^\(set(WERTETABELLE_VERSION \${PROJECT_VERSION}\)~dev/\1/" CMakeLists.txt'
refuses "only CMakeLists.txt raised" CHANGELOG.md "$bump && git commit -qam bump"
bump_changelog="$bump && sed -i '0,/^## /s/^## .*/## 9.9.9 (2027-01-02)/' CHANGELOG.md"
refuses "the Debian changelog left behind" packaging/debian/changelog "$bump_changelog && git commit -qam bump"
bump_changelogs="$bump_changelog && sed -i '1s/^wertetabelle ([^)]*)/wertetabelle (9.9.9-1)/' packaging/debian/changelog"
refuses "the RPM changelog left behind" "wertetabelle.spec's %changelog" \
  "$bump_changelogs && sed -i 's/^Version: .*/Version: 9.9.9/' packaging/rpm/wertetabelle.spec && git commit -qam bump"
refuses "the spec's version left behind" "wertetabelle.spec's Version" \
  "$bump_changelogs && sed -i '/^%changelog/a * Thu Dec 24 2026 wertetabelle developers <wertetabelle@example.org> - 9.9.9-1\\n- Bump.\\n' packaging/rpm/wertetabelle.spec && git commit -qam bump"
refuses "a changed file not committed" "not clean" "echo >> README.md"
refuses "a new file not committed" "not clean" "touch notes.txt"
exit "$failed"
