#!/usr/bin/env bash
# The SQLite extension's tests: the sqlite3 shell, Debian's Python and, with --node, Node's
# better-sqlite3 (installed first with `npm ci` in sql/sqlite/node). Run after building the
# module with make -C sql/sqlite; B90_PROGRAM names the b90 program for the round trips.
set -euo pipefail
# Paths given are taken from where this was called.
[ -z "${B90_PROGRAM-}" ] || export B90_PROGRAM=$(realpath "$B90_PROGRAM")
[ -z "${B90_SQLITE_MODULE-}" ] || export B90_SQLITE_MODULE=$(realpath "$B90_SQLITE_MODULE")
cd "$(dirname "$0")/.."

echo "-- the sqlite3 shell"
# The script's two errors make the shell exit with 1; a crash would give more. Errors are worded
# by the shell's version: only their message is kept.
status=0
output=$(sqlite3 -batch :memory: <tests/shell.sql 2>&1) || status=$?
[ "$status" -le 1 ] || { echo "sqlite3 exited with $status"; exit 1; }
sed -E 's/^(Runtime|Parse) error near line [0-9]+: /error: /' <<<"$output" |
  diff -u tests/shell.expected -

echo "-- Python's sqlite3"
/usr/bin/python3 -m pytest -q -p no:cacheprovider tests

if [ "${1-}" = --node ]; then
  echo "-- Node's better-sqlite3"
  node --test node/
fi
