#!/usr/bin/env bash
# Packs the crates for publishing: b90-sys with a copy of the library's include/ and lib/, the
# sources its build script compiles, made for the packing and removed after; then b90. The
# .crate files land in cargo's target/package/. The copy is never kept, so nothing goes stale
# when lib/ changes: pack again. Extra arguments go to both cargo package calls.
#
#     bash rust/package.sh [--offline] [--allow-dirty]
set -euo pipefail
cd "$(dirname "$0")"
bundle=b90-sys/libb90
rm -rf "$bundle"
trap 'rm -rf "$bundle"' EXIT
mkdir "$bundle"
cp -R ../include ../lib "$bundle/"
# cargo builds b90-sys from its .crate, as a user's cargo would, unless told --no-verify. b90
# it cannot build so: the packed b90 asks for a b90-sys from crates.io.
cargo package -p b90-sys "$@"
b90_arguments=(--no-verify)
for argument in "$@"; do
  [ "$argument" = --no-verify ] || b90_arguments+=("$argument")
done
cargo package -p b90 "${b90_arguments[@]}"
