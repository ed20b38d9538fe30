#!/usr/bin/env bash
# Runs a command against a throwaway PostgreSQL cluster: initdb into a new temporary folder as
# a user who is not root, the server's socket in that folder and no TCP, PGHOST, PGPORT and
# PGUSER set for the command; the server is stopped and the folder removed on every way out.
#   bash sql/postgresql/with_cluster.sh COMMAND [ARGUMENT...]
# PG_BINDIR names the server's programs (default: those of pg_config --bindir);
# B90_CLUSTER_OPTIONS adds server options, e.g. "-c shared_buffers=2GB".
set -euo pipefail

bindir=${PG_BINDIR:-$("${PG_CONFIG:-pg_config}" --bindir)}
cluster=$(mktemp -d "${TMPDIR:-/tmp}/b90-cluster.XXXXXX")
chmod 0700 "$cluster"
as_owner=()
if [ "$(id -u)" -eq 0 ]; then
  # The server refuses to run as root: the cluster belongs to nobody.
  chown nobody: "$cluster"
  as_owner=(runuser -u nobody --)
fi

stop() {
  local status=$?
  if [ -f "$cluster/data/postmaster.pid" ]; then
    (cd "$cluster" && "${as_owner[@]}" "$bindir/pg_ctl" stop -D "$cluster/data" -m immediate -w \
      >/dev/null) || true
  fi
  rm -rf "$cluster"
  exit "$status"
}
trap stop EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

cd "$cluster"
"${as_owner[@]}" "$bindir/initdb" -D "$cluster/data" --username=postgres --auth=trust \
  --no-sync --encoding=UTF8 --locale=C >"$cluster/initdb.log" 2>&1 ||
  { cat "$cluster/initdb.log"; exit 1; }
"${as_owner[@]}" "$bindir/pg_ctl" start -D "$cluster/data" -w -l "$cluster/server.log" \
  -o "-c listen_addresses='' -c unix_socket_directories='$cluster' -c fsync=off ${B90_CLUSTER_OPTIONS-}" \
  >/dev/null ||
  { cat "$cluster/server.log"; exit 1; }
cd - >/dev/null

export PGHOST=$cluster PGPORT=5432 PGUSER=postgres PGDATABASE=postgres
"$@"
