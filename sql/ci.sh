#!/usr/bin/env bash
# The database extensions on real servers: both modules built (GCC and Clang, warnings as
# errors) over libb90 linked in, their exports checked, the PostgreSQL extension packaged for
# Debian, checked with lintian, installed with dpkg and tested with pg_regress against a
# throwaway cluster, then removed; the SQLite extension tested through the sqlite3 shell,
# Debian's Python and Node's better-sqlite3. Run as root, from anywhere:
#   bash sql/ci.sh
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

bash .ci/need postgresql-15 postgresql-server-dev-15 sqlite3 libsqlite3-dev lintian
export PG_CONFIG=${PG_CONFIG:-/usr/lib/postgresql/15/bin/pg_config}

# better-sqlite3 compiles its own SQLite on one core: it does so beside the rest, unoptimized,
# which halves the time and is all a check of loading the module needs.
node_log=$(mktemp)
CFLAGS=-O0 CXXFLAGS=-O0 setsid bash -c 'cd sql/sqlite/node && exec npm ci --no-audit --no-fund' \
  >"$node_log" 2>&1 &
node_install=$!
package=""
cleanup() {
  kill -- -"$node_install" 2>/dev/null || true
  rm -f "$node_log"
  if [ -n "$package" ] && dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null |
    grep -qv not-installed; then
    dpkg -P "$package" >/dev/null
  fi
}
trap cleanup EXIT

echo "-- libb90 as the Debian packages build it, and the b90 program"
cmake --preset package >/dev/null
cmake --build build/package --target b90_static
[ -x build/release/b90 ] || cmake --workflow --preset release
lib=$root/build/package/lib/libb90.a
program=$root/build/release/b90

echo "-- the PostgreSQL extension: built with Clang, then with GCC for the package"
make -s -C sql/postgresql clean
# Clang is told to let pass the options pg_config has for GCC, and a warning the server's
# headers give.
clang_flags="-Wno-unknown-warning-option -Wno-ignored-optimization-argument"
clang_flags+=" -Wno-compound-token-split-by-macro"
make -s -C sql/postgresql CC=clang B90_LIB="$lib" PG_CFLAGS="-Wextra -Wpedantic -Werror $clang_flags"
make -s -C sql/postgresql clean
make -s -C sql/postgresql B90_LIB="$lib" PG_CFLAGS="-Wextra -Wpedantic -Werror"
bash sql/check_exports.sh sql/postgresql/b90.so 'Pg_magic_func|pg_finfo_pg_b90_[a-z_]+|pg_b90_[a-z_]+'

echo "-- its Debian package: lintian, dpkg -i"
deb=$(bash sql/postgresql/package.sh build/sql)
package=$(dpkg-deb -f "$deb" Package)
lintian --fail-on error,warning --tag-display-limit 0 "$deb"
dpkg -i "$deb" >/dev/null

echo "-- pg_regress against a throwaway cluster, the extension as the package installed it"
if ! bash sql/postgresql/with_cluster.sh make -s -C sql/postgresql installcheck B90_LIB="$lib" \
  B90_PROGRAM="$program" PYTHON=/usr/bin/python3; then
  cat sql/postgresql/regression.diffs 2>/dev/null || true
  exit 1
fi

echo "-- the package removed and purged: none of its files is left"
installed=$(dpkg -L "$package")
dpkg -r "$package" >/dev/null
left=$(while read -r path; do [ -d "$path" ] || [ ! -e "$path" ] || echo "$path"; done <<<"$installed")
[ -z "$left" ] || { echo "left after dpkg -r: $left"; exit 1; }
# With no configuration files, removing it was purging it.
state=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)
[ -z "$state" ] || [ "$state" = not-installed ] || { echo "$package is still $state"; exit 1; }

echo "-- the SQLite extension: built with Clang, then with GCC"
make -s -C sql/sqlite clean
make -s -C sql/sqlite CC=clang B90_LIB="$lib" CFLAGS="-O2 -g -Werror"
make -s -C sql/sqlite clean
make -s -C sql/sqlite B90_LIB="$lib" CFLAGS="-O2 -g -Werror"
bash sql/check_exports.sh sql/sqlite/b90.so 'sqlite3_b90_init|sqlite3_extension_init'
if ! wait "$node_install"; then
  cat "$node_log"
  exit 1
fi
B90_PROGRAM=$program bash sql/sqlite/tests/run.sh --node
