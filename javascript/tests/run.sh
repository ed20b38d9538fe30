#!/usr/bin/env bash
# The JavaScript package's tests, run as a user has the package: packed with npm, installed from
# the tarball into a new project with no network, imported there by name, and its typings
# compiled with tsc against a program that uses them.
#   bash javascript/tests/run.sh
# Needs `cmake --workflow --preset wasm` (the package), `cmake --workflow --preset release`
# (the C programs, the reference; B90_PROGRAMS names another folder) and `npm ci` (tsc).
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
package=$top/build/wasm/package
project=$(mktemp -d)
trap 'rm -rf "$project"' EXIT

cd "$project"
tarball=$(npm pack --silent --pack-destination "$project" "$package")
echo '{ "name": "uses-b90", "private": true }' >package.json
npm install --offline --no-audit --no-fund --silent "./$tarball"
cp "$top"/javascript/tests/*.test.mjs "$top"/javascript/tests/typing/*.mts .

B90_PROGRAMS=${B90_PROGRAMS:-$top/build/release} B90_SCALAR_PACKAGE=$top/build/wasm/scalar-package \
  B90_VECTORS=$top/tests/vectors/vectors.tsv \
  node --test ./*.test.mjs

# The typings: a program that uses every name compiles; the misuses each fail to.
tsc=$top/node_modules/.bin/tsc
flags=(--noEmit --strict --module nodenext --moduleResolution nodenext --target es2022 --lib es2022,dom)
"$tsc" "${flags[@]}" uses.mts
errors=$("$tsc" "${flags[@]}" misuses.mts | grep -c 'error TS' || true)
expected=$(grep -c '// error' misuses.mts)
[ "$errors" -eq "$expected" ] || { echo "misuses.mts: $errors errors from tsc, $expected expected"; exit 1; }
echo "typings: uses.mts compiles; misuses.mts fails at each of its $expected lines"
