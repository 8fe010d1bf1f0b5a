#!/usr/bin/env bash
# usage: packaging/foreign-libraries.sh ARCHITECTURE FOLDER
#
# Where Debian's C library of another architecture cannot be installed
# beside the machine's own (its archive holds another version of it for that
# architecture), this unpacks that architecture's libc6 and libgcc-s1 into
# FOLDER/ARCHITECTURE, for dpkg-shlibdeps to take a package's Depends from:
# configure with -DWERTETABELLE_FOREIGN_LIBRARIES=FOLDER.
set -euo pipefail
architecture=$1
folder=$(mkdir -p "$2/$1" && cd "$2/$1" && pwd)
cd "$folder"
# apt finds another architecture's packages only once dpkg knows that
# architecture and apt's lists hold it; nothing of it is installed.
lists_ready=
download() { # package
  if apt-get download -q "$1:$architecture" > download.log 2>&1; then
    return 0
  fi
  if [ -z "$lists_ready" ]; then
    lists_ready=yes
    dpkg --print-foreign-architectures | grep -qx "$architecture" || dpkg --add-architecture "$architecture"
    apt-get update -q > update.log 2>&1 || { cat update.log >&2; return 1; }
    apt-get download -q "$1:$architecture" > download.log 2>&1 && return 0
  fi
  echo "$0: cannot download $1:$architecture:" >&2
  cat download.log >&2
  return 1
}
for package in libc6 libgcc-s1; do
  if [ ! -d "$package" ]; then
    rm -f "$package"_*.deb
    download "$package"
    dpkg-deb -R "$package"_*_"$architecture".deb "$package"
  fi
done
rm -f download.log update.log
echo "$folder: $(ls "$folder")"
