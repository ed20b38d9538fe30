#!/usr/bin/env bash
# Builds the Debian package postgresql-MAJOR-b90 from the module PGXS built (make -C
# sql/postgresql first, with the pg_config of that major version) into OUTPUT_DIR:
#   bash sql/postgresql/package.sh OUTPUT_DIR
# The files are the ones `make install` puts in place; the version is the library's, with the
# Debian revision of the other packages; the copyright file and the changelog are theirs too.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
output=$(mkdir -p "$1" && cd "$1" && pwd)
pg_config=${PG_CONFIG:-pg_config}

major=$("$pg_config" --version | sed -E 's/^PostgreSQL ([0-9]+).*/\1/')
package=postgresql-$major-b90
version=$(sed -n 's/^#define B90_VERSION_STRING "\(.*\)"$/\1/p' "$root/include/b90.h")
release=$(sed -n 's/^set(b90_deb_release \([0-9]*\))$/\1/p' "$root/cmake/package.cmake")
maintainer=$(sed -n 's/^set(CPACK_PACKAGE_CONTACT "\(.*\)")$/\1/p' "$root/cmake/package.cmake")
architecture=$(dpkg --print-architecture)
[ -n "$version" ] && [ -n "$release" ] && [ -n "$maintainer" ] ||
  { echo "the version, Debian revision or maintainer was not found"; exit 1; }

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
root_dir=$stage/root
make -s -C "$here" install DESTDIR="$root_dir" PG_CONFIG="$pg_config" >/dev/null
module=$root_dir$("$pg_config" --pkglibdir)/b90.so
strip --strip-unneeded --remove-section=.comment --remove-section=.note "$module"
chmod 0644 "$module"
doc=$root_dir/usr/share/doc/$package
mkdir -p "$doc"
install -m 0644 "$root/packaging/debian/copyright" "$doc/copyright"
gzip -9 -n -c "$root/packaging/debian/changelog" >"$doc/changelog.Debian.gz"
chmod 0644 "$doc/changelog.Debian.gz"

# The libraries the module needs, as dpkg-shlibdeps finds them from a control file of its own.
mkdir -p "$stage/debian"
printf 'Source: b90\n\nPackage: %s\nArchitecture: any\n' "$package" >"$stage/debian/control"
shlibs=$(cd "$stage" && dpkg-shlibdeps -O "$module" 2>/dev/null | sed -n 's/^shlibs:Depends=//p')

mkdir -p "$root_dir/DEBIAN"
(cd "$root_dir" && find usr -type f -print0 | sort -z | xargs -0 md5sum) >"$root_dir/DEBIAN/md5sums"
chmod 0644 "$root_dir/DEBIAN/md5sums"
cat >"$root_dir/DEBIAN/control" <<EOF
Package: $package
Source: b90
Version: $version-$release
Architecture: $architecture
Maintainer: $maintainer
Installed-Size: $(du -sk --exclude=DEBIAN "$root_dir" | cut -f1)
Depends: postgresql-$major, $shlibs
Section: database
Priority: optional
Description: base-90 group encoding for PostgreSQL $major
 The b90 extension (CREATE EXTENSION b90) gives SQL the base-90 group
 encoding: b90_encode turns bytea into text, five printable characters for
 every four bytes; b90_decode and b90_decode_strict turn such text back into
 the exact bytes; b90_check and b90_is_canonical tell whether a text is
 exactly what the encoder writes, and where its first fault lies.
 .
 The functions are immutable, strict and parallel safe, use vector kernels
 chosen for the CPU at run time and carry libb90 inside the module.
EOF
find "$root_dir" -type d -exec chmod 0755 {} +
dpkg-deb --root-owner-group -Zxz --build "$root_dir" \
  "$output/${package}_$version-${release}_$architecture.deb" >/dev/null
echo "$output/${package}_$version-${release}_$architecture.deb"
