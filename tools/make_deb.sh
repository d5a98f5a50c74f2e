#!/bin/sh
# A Debian package of the installed game: the stripped Release build installed under /usr, the
# manual page compressed, the package's own copyright and changelog, and the libraries it needs
# worked out from its programs by dpkg-shlibdeps.
# Usage: tools/make_deb.sh [FOLDER] [JOBS]   (the package is left in FOLDER, build-deb by default)
set -eu
source_dir=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-build-deb}
jobs=${2:-2}
mkdir -p "$out"
out=$(cd "$out" && pwd)
for tool in dpkg-deb dpkg-shlibdeps; do
  command -v "$tool" >/dev/null || { echo "make deb needs $tool (package dpkg-dev)" >&2; exit 1; }
done

version=$(sed -n 's/^project(rigwain VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
arch=$(dpkg --print-architecture)
# Laid out as a Debian source tree would be, so dpkg-shlibdeps finds the package's files where
# it expects them.
work=$out/package
root=$work/debian/rigwain
rm -rf "$work"
make -C "$source_dir" install PREFIX=/usr DESTDIR="$root" INSTALL_BUILD="$out/build" JOBS="$jobs"

# What Debian asks of every package beyond the install: manual pages compressed, and the
# copyright and changelog in the package's documentation folder.
gzip -9n "$root/usr/share/man/man6/rigwain.6"
docs=$root/usr/share/doc/rigwain
mkdir -p "$docs"
# Dated by the last commit, so the same tree makes the same package.
stamp=$(git -C "$source_dir" log -1 --format=%ct 2>/dev/null || date +%s)
cat > "$docs/copyright" <<COPYRIGHT
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: rigwain

Files: *
Copyright: $(date -u -d "@$stamp" +%Y) the Rigwain developers
License: other
 Rigwain is made and shared by its developers; ask them before you pass it on.
COPYRIGHT
date=$(date -R -d "@$stamp")
printf 'rigwain (%s) unstable; urgency=medium\n\n  * Packaged from the game'\''s own make deb.\n\n -- %s  %s\n' \
  "$version" "${DEB_MAINTAINER:-Rigwain developers <rigwain@example.org>}" "$date" |
  gzip -9n > "$docs/changelog.gz"
chmod -R u+rwX,go+rX,go-w "$root"

# dpkg-shlibdeps reads a source package's control file (a short one is enough), and knows the
# package's folder by its DEBIAN folder.
mkdir -p "$root/DEBIAN"
printf 'Source: rigwain\n\nPackage: rigwain\nArchitecture: any\n' > "$work/debian/control"
depends=$(cd "$work" &&
  dpkg-shlibdeps -O -edebian/rigwain/usr/games/rigwain -edebian/rigwain/usr/lib/games/rigwain/players/wplay |
  sed -n 's/^shlibs:Depends=//p')

cat > "$root/DEBIAN/control" <<CONTROL
Package: rigwain
Version: $version
Architecture: $arch
Maintainer: ${DEB_MAINTAINER:-Rigwain developers <rigwain@example.org>}
Installed-Size: $(du -sk --exclude=DEBIAN "$root" | cut -f1)
Depends: $depends
Recommends: alsa-utils | pulseaudio-utils | pipewire-bin
Section: games
Priority: optional
Description: haul a truckload from Los Angeles to New York, one hour at a time
 Rigwain is a text-mode truck driving game: pick a cargo, a load and a route,
 then type a speed every hour and meet the weather, your own fatigue, truck
 stops, the police, tolls, weigh stations, breakdowns and accidents. On
 arrival the trip is settled in dollars.
 .
 It draws an 80 x 25 PC console inside your terminal and plays a sound cue for
 nearly everything through an external WAV player; the recommended packages
 bring one.
CONTROL
(cd "$root" && find usr -type f -exec md5sum {} + | sort -k2) > "$root/DEBIAN/md5sums"

package=$out/rigwain_${version}_${arch}.deb
dpkg-deb --root-owner-group -Zxz --build "$root" "$package"
echo "$package"
