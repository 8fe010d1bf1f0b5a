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
for package in libc6 libgcc-s1; do
  if [ ! -d "$package" ]; then
    rm -f "$package"_*.deb
    apt-get download -q "$package:$architecture" >/dev/null 2>&1
    dpkg-deb -R "$package"_*_"$architecture".deb "$package"
  fi
done
echo "$folder: $(ls "$folder")"
