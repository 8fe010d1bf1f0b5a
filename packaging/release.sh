#!/usr/bin/env bash
# usage: packaging/release.sh [OUT_DIR]   (default: release)
#
# Makes the release of the commit checked out here: the source archive
# (git archive: the tracked files under wertetabelle-VERSION/, with the
# commit's time), and the packages, twice: once in a fresh clone, and a few
# seconds later from the source archive unpacked in another folder, where
# there is no git. Fails unless both give the same bytes; then puts the
# source archive, the packages, BUILDINFO (the tools that made them) and
# SHA256SUMS over all of them into OUT_DIR.
#
# Refuses to start, naming the file, when the work tree is not clean or when
# a copy of the version differs from CMakeLists.txt (tools/version.py).
# Needs the compilers, C libraries and tools that .ci/run installs, and the
# npm registry for xterm.js.
set -euo pipefail
top=$(git rev-parse --show-toplevel)
out=$(realpath -m "${1:-release}")
refuse() { echo "release.sh: $*; no release made" >&2; exit 1; }

if [ -n "$(git -C "$top" status --porcelain)" ]; then
  refuse "the work tree is not clean: $(git -C "$top" status --porcelain | head -5 | tr '\n' ' ')"
fi
version=$(python3 "$top/tools/version.py")
problems=$(python3 "$top/tools/version.py" --check) || refuse "$(sed -n 's/^FAILED: //p' <<<"$problems" | head -1)"

commit_time=$(git -C "$top" log -1 --format=%ct)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source_archive=wertetabelle-$version.tar.gz
# git archive gives every entry the commit's time, owner root and the tree's
# order; gzip -n leaves out the name and time of the archive itself.
git -C "$top" archive --format=tar --prefix="wertetabelle-$version/" HEAD | gzip -n -9 > "$work/$source_archive"

# Each build of the release, from packaging/targets: its name and its
# toolchain file (- for this machine's own).
targets() { awk "!/^#/ && ($1) { print $2 }" "$top/packaging/targets"; }
mapfile -t targets < <(targets 1 '$1, $2')
# The C libraries of the architectures that cannot be installed beside the
# machine's own, for the Depends of their packages.
for architecture in $(targets '$6 == "unpacked"' '$4'); do
  bash "$top/packaging/foreign-libraries.sh" "$architecture" "$work/foreign-libraries" >/dev/null
done

package_all() { # source folder
  local target name toolchain
  for target in "${targets[@]}"; do
    read -r name toolchain <<<"$target"
    local options=(-DBUILD_TESTING=OFF -DWERTETABELLE_BENCH=OFF -DWERTETABELLE_FOREIGN_LIBRARIES="$work/foreign-libraries")
    [ "$toolchain" = - ] || options+=(-DCMAKE_TOOLCHAIN_FILE="cmake/$toolchain.cmake")
    # The WebAssembly module has no package of its own: it is the release's
    # file, and the page that runs it another, with xterm.js from the lockfile.
    local build_target=package
    if [ "$name" = wasm ]; then
      build_target=web
      npm ci --prefix "$1/web" --omit=dev --ignore-scripts --no-audit --no-fund >"$1/npm.log" 2>&1 ||
        { cat "$1/npm.log"; return 1; }
    fi
    (cd "$1" && cmake -S . -B "build-$name" "${options[@]}" >"build-$name.log" 2>&1 &&
      cmake --build "build-$name" -j --target "$build_target" >>"build-$name.log" 2>&1) ||
      { cat "$1/build-$name.log"; return 1; }
  done
  cp "$1/build-wasm/wertetabelle" "$1/build-wasm/wertetabelle-$version.wasm"
  # The page as a static site: sorted, with the commit's time, owner root.
  find "$1/build-wasm/web" -type d -exec chmod 755 {} + -o -type f -exec chmod 644 {} +
  tar --sort=name --mtime="@$commit_time" --owner=0 --group=0 --numeric-owner \
    --transform="s|^web|wertetabelle-$version-web|" -C "$1/build-wasm" -cf - web |
    gzip -n -9 > "$1/build-wasm/wertetabelle-$version-web.tar.gz"
  (cd "$1/build-wasm" && sha256sum "wertetabelle-$version.wasm" "wertetabelle-$version-web.tar.gz" > SHA256SUMS)
  cat "$1"/build-*/SHA256SUMS | sort -k2 > "$1/SHA256SUMS"
}

git clone -q "$top" "$work/first"
package_all "$work/first"
sleep 2
mkdir -p "$work/second/in/another/folder"
tar -xzf "$work/$source_archive" -C "$work/second/in/another/folder"
second=$work/second/in/another/folder/wertetabelle-$version
package_all "$second"
if ! cmp -s "$work/first/SHA256SUMS" "$second/SHA256SUMS"; then
  echo "FAILED: the packages from a clone and from the source archive differ:"
  diff "$work/first/SHA256SUMS" "$second/SHA256SUMS"
  exit 1
fi
# The same commit archived again gives the same bytes too.
git -C "$work/first" archive --format=tar --prefix="wertetabelle-$version/" HEAD | gzip -n -9 |
  cmp -s - "$work/$source_archive" || { echo "FAILED: two source archives of one commit differ"; exit 1; }

# What made the packages: to get the same bytes again, build with the same.
{
  echo "wertetabelle $version, commit $(git -C "$top" rev-parse HEAD)"
  echo "SOURCE_DATE_EPOCH=$(git -C "$top" log -1 --format=%ct)"
  echo "Built on $(. /etc/os-release && echo "$PRETTY_NAME") $(uname -m)."
  echo "Compilers:"
  mapfile -t compilers < <(targets 1 '$3')
  for compiler in "${compilers[@]}"; do
    echo "  $compiler: $("$compiler" --version | head -1)"
  done
  echo "Packages:"
  # The packages that own each tool and library, found by its file, so that
  # a compiler's new major version is named as it is; a file that no package
  # owns fails the release.
  # (Files under /bin and /lib are known to dpkg by those paths, not /usr's.)
  owner() { { dpkg -S "$1" 2>/dev/null || dpkg -S "${1#/usr}"; } | cut -d: -f1; }
  # Each compiler's linker: g++'s ld of the same prefix, clang's wasm-ld.
  linkers=()
  for compiler in "${compilers[@]}"; do
    case $compiler in
      *g++) linkers+=("${compiler%g++}ld") ;;
      clang++-14) linkers+=(wasm-ld) ;;
    esac
  done
  for file in cmake dpkg-deb dpkg-shlibdeps rpmbuild gzip git wasm-opt node npm "${compilers[@]}" "${linkers[@]}"; do
    owner "$(readlink -f "$(command -v "$file")")"
  done > "$work/owners"
  for compiler in "${compilers[@]}"; do
    target_option=()
    [ "$compiler" != clang++-14 ] || target_option=(--target=wasm32-wasi)
    for library in libstdc++.a libc++.a libc.a libmsvcrt.a; do
      path=$("$compiler" "${target_option[@]}" -print-file-name="$library")
      # A bare name: this compiler has no such library (MinGW no libc.a).
      if [ "$path" != "$library" ]; then
        owner "$(realpath -s "$path")"
      fi
    done
  done >> "$work/owners"
  sort -u "$work/owners" | tr ',' '\n' | sed 's/^ *//' | sort -u |
    xargs dpkg-query -W -f '  ${Package}:${Architecture} ${Version}\n' \
      $(targets '$6 == "multiarch"' '"libc6:" $4') | sort
  for architecture in $(targets '$6 == "unpacked"' '$4'); do
    for package in libc6 libgcc-s1; do
      echo "  $package:$architecture $(dpkg-deb -f "$work/foreign-libraries/$architecture/$package"_*.deb Version) (unpacked)"
    done
  done
} > "$work/BUILDINFO"

# Into OUT_DIR; SHA256SUMS lists only this release's files, whatever else
# the folder holds.
mkdir -p "$out"
mapfile -t packages < <(cut -d' ' -f3 "$work/first/SHA256SUMS")
cp "$work/$source_archive" "$work/BUILDINFO" "$out/"
for name in "${packages[@]}"; do
  cp "$work"/first/build-*/"$name" "$out/"
done
(cd "$out" && sha256sum -- "$source_archive" BUILDINFO "${packages[@]}" | sort -k2 > "$work/SHA256SUMS")
mv "$work/SHA256SUMS" "$out/SHA256SUMS"
(cd "$out" && sha256sum -c SHA256SUMS)
echo "reproducible: a clone and the source archive gave the same bytes; the release is in $out"
