#!/usr/bin/env bash
# usage: packaging/release.sh [OUT_DIR]   (default: release)
#
# Makes the packages of the commit checked out here, twice: each time in a
# fresh clone in a folder of its own, for Linux on x86-64 and arm64 and for
# Windows, a few seconds apart. Fails unless both times give the same bytes;
# then copies the packages and one SHA256SUMS over all of them into OUT_DIR.
# Needs g++, g++-aarch64-linux-gnu with libc6:arm64, g++-mingw-w64-x86-64
# and dpkg-dev (see the README).
set -euo pipefail
top=$(git rev-parse --show-toplevel)
out=$(realpath -m "${1:-release}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ -n "$(git -C "$top" status --porcelain --untracked-files=no)" ]; then
  echo "note: uncommitted changes are not in the release, only the commit $(git -C "$top" rev-parse --short HEAD)"
fi

package_all() { # folder
  git clone -q "$top" "$1"
  local kind
  for kind in linux arm64 windows; do
    local options=(-DBUILD_TESTING=OFF -DWERTETABELLE_BENCH=OFF)
    case $kind in
      arm64) options+=(-DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake) ;;
      windows) options+=(-DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake) ;;
    esac
    cmake -S "$1" -B "$1/build-$kind" "${options[@]}" >"$1/build-$kind.log" 2>&1 &&
      cmake --build "$1/build-$kind" -j --target package >>"$1/build-$kind.log" 2>&1 ||
      { cat "$1/build-$kind.log"; return 1; }
  done
  cat "$1"/build-*/SHA256SUMS | sort -k2 > "$1/SHA256SUMS"
}

package_all "$work/first"
sleep 2
package_all "$work/second/in/another/folder"
if ! cmp -s "$work/first/SHA256SUMS" "$work/second/in/another/folder/SHA256SUMS"; then
  echo "FAILED: two builds of one commit differ:"
  diff "$work/first/SHA256SUMS" "$work/second/in/another/folder/SHA256SUMS"
  exit 1
fi
mkdir -p "$out"
cut -d' ' -f3 "$work/first/SHA256SUMS" | while read -r name; do
  cp "$work"/first/build-*/"$name" "$out/"
done
cp "$work/first/SHA256SUMS" "$out/"
(cd "$out" && sha256sum -c SHA256SUMS)
echo "reproducible: both builds gave the same bytes; the release is in $out"
