#!/usr/bin/env bash
# Times the database extensions against the databases' own codecs, side by side in one run,
# medians of interleaved runs:
#   PostgreSQL, in a throwaway cluster, one backend (no parallel workers): whole queries over
#   100 000 rows of 256 bytes and over ten rows of 50 MB, b90's functions against encode and
#   decode 'base64' on the same data; the calls alone on the 50 MB values once they are read;
#   then how soon a long call stops when its statement times out.
#   SQLite, in memory through the sqlite3 shell: the same 100 000 rows, b90_encode and
#   b90_decode against hex() (and unhex() where the shell has it).
# usage: bench/sql_bench.sh [RUNS]     (from the repository's top, as root for `make install`;
#                                       RUNS defaults to 7)
set -euo pipefail
cd "$(dirname "$0")/.."
export PG_CONFIG=${PG_CONFIG:-/usr/lib/postgresql/15/bin/pg_config}

# The median of the numbers on standard input.
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# Times both runs RUNS times, interleaved, with TIMER (a command that prints the milliseconds
# of its one argument) and prints a table row: the name, both medians, their ratio, the target.
#   pair NAME TARGET TIMER B90_RUN BASELINE_RUN
pair() {
  local name=$1 target=$2 timer=$3 ours=$4 theirs=$5 a=() b=() i ma mb
  for ((i = 0; i < runs; i++)); do
    a+=("$("$timer" "$ours")")
    b+=("$("$timer" "$theirs")")
  done
  ma=$(printf '%s\n' "${a[@]}" | median)
  mb=$(printf '%s\n' "${b[@]}" | median)
  awk -v n="$name" -v a="$ma" -v b="$mb" -v t="$target" \
    'BEGIN { printf "| %s | %.1f | %.1f | %.2f | %s |\n", n, a, b, a / b, t }'
}

if [ "${1-}" != --postgresql ]; then
  runs=${1:-7}
  cmake --workflow --preset release >/dev/null
  make -s -C sql/postgresql >/dev/null
  make -s -C sql/postgresql install >/dev/null
  make -s -C sql/sqlite >/dev/null
  echo "PostgreSQL $("$PG_CONFIG" --version | cut -d' ' -f2)," \
    "SQLite $(sqlite3 -version | cut -d' ' -f1)," \
    "$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1), medians of $runs runs"
  echo
  # Shared buffers that hold every table: the text is read from the server's own cache.
  RUNS=$runs B90_CLUSTER_OPTIONS="-c shared_buffers=3GB" \
    bash sql/postgresql/with_cluster.sh bash "$0" --postgresql
  echo
else
  runs=$RUNS
  psql_quiet() { psql -X -q -v ON_ERROR_STOP=1 "$@"; }
  # The milliseconds of one query, as psql's \timing gives them.
  pg_time() {
    psql_quiet -c 'SET max_parallel_workers_per_gather = 0' -c '\timing on' -c "$1" |
      sed -n 's/^Time: \([0-9.]*\) ms.*/\1/p' | tail -1
  }
  # The milliseconds of calls_alone for one call.
  calls_on_large() { psql_quiet -t -A -c "SELECT calls_alone('$1')"; }
  psql_quiet >/dev/null <<'SQL'
CREATE EXTENSION b90;
CREATE TABLE small (data bytea, b90 text, base64 text);
INSERT INTO small (data)
  SELECT substring(sha512(int4send(i)) || sha512(int4send(-i)) || sha512(int4send(i + 1000000))
    || sha512(int4send(i + 2000000)) FROM 1 FOR 256)
  FROM generate_series(1, 100000) AS i;
UPDATE small SET b90 = b90_encode(data), base64 = encode(data, 'base64');
-- Out of line and uncompressed: each value is read as it is stored, alike for every codec.
CREATE TABLE large (data bytea, b90 text, base64 text);
ALTER TABLE large ALTER data SET STORAGE EXTERNAL, ALTER b90 SET STORAGE EXTERNAL,
  ALTER base64 SET STORAGE EXTERNAL;
INSERT INTO large (data)
  SELECT int4send(r) || (SELECT string_agg(sha256(int4send(i)), '' ORDER BY i)
                          FROM generate_series(1, 50 * 1024 * 1024 / 32) AS i)
  FROM generate_series(1, 10) AS r;
UPDATE large SET b90 = b90_encode(data), base64 = encode(data, 'base64');
VACUUM ANALYZE small;
VACUUM ANALYZE large;

-- The calls alone on values already read into memory, as PL/pgSQL variables: the milliseconds
-- one call takes over the ten 50 MB rows, their reading left out.
CREATE FUNCTION calls_alone(call text) RETURNS double precision LANGUAGE plpgsql AS $f$
DECLARE
  b90_text text;
  base64_text text;
  data_value bytea;
  started timestamptz;
  total interval := '0';
  result bigint;
BEGIN
  FOR b90_text, base64_text, data_value IN SELECT b90 || '', base64 || '', data || '\x' FROM large LOOP
    started := clock_timestamp();
    CASE call
      WHEN 'b90_decode' THEN result := length(b90_decode(b90_text));
      WHEN 'b90_decode_strict' THEN result := length(b90_decode_strict(b90_text));
      WHEN 'decode' THEN result := length(decode(base64_text, 'base64'));
      WHEN 'b90_encode' THEN result := octet_length(b90_encode(data_value));
      WHEN 'encode' THEN result := octet_length(encode(data_value, 'base64'));
    END CASE;
    total := total + (clock_timestamp() - started);
  END LOOP;
  RETURN extract(epoch FROM total) * 1000;
END
$f$;
SQL
  echo "PostgreSQL, whole queries, one backend:"
  echo
  echo "| query | b90 ms | base64 ms | ratio | target |"
  echo "| --- | ---: | ---: | ---: | --- |"
  pair "100 000 × 256 B: sum(length(b90_decode(t))) vs decode(t, 'base64')" "≤ 0.5" pg_time \
    "SELECT sum(length(b90_decode(b90))) FROM small" \
    "SELECT sum(length(decode(base64, 'base64'))) FROM small"
  pair "100 000 × 256 B: sum(length(b90_encode(d))) vs encode(d, 'base64')" "≤ 0.7" pg_time \
    "SELECT sum(length(b90_encode(data))) FROM small" \
    "SELECT sum(length(encode(data, 'base64'))) FROM small"
  pair "100 000 × 256 B: the same with octet_length, which counts no characters" "" pg_time \
    "SELECT sum(octet_length(b90_encode(data))) FROM small" \
    "SELECT sum(octet_length(encode(data, 'base64'))) FROM small"
  pair "100 000 × 256 B: b90_decode_strict vs decode(t, 'base64'), which validates too" "" \
    pg_time "SELECT sum(length(b90_decode_strict(b90))) FROM small" \
    "SELECT sum(length(decode(base64, 'base64'))) FROM small"
  pair "10 × 50 MB: sum(length(b90_decode(t))) vs decode(t, 'base64')" "≤ 0.3" pg_time \
    "SELECT sum(length(b90_decode(b90))) FROM large" \
    "SELECT sum(length(decode(base64, 'base64'))) FROM large"
  pair "10 × 50 MB: sum(octet_length(b90_encode(d))) vs encode(d, 'base64')" "" pg_time \
    "SELECT sum(octet_length(b90_encode(data))) FROM large" \
    "SELECT sum(octet_length(encode(data, 'base64'))) FROM large"
  pair "10 × 50 MB: only reading each text and copying it, octet_length(t || '')" "" pg_time \
    "SELECT sum(octet_length(b90 || '')) FROM large" \
    "SELECT sum(octet_length(base64 || '')) FROM large"
  echo
  echo "PostgreSQL, the calls alone on the 50 MB values once read (calls_alone above):"
  echo
  echo "| calls | b90 ms | base64 ms | ratio | target |"
  echo "| --- | ---: | ---: | ---: | --- |"
  pair "10 × 50 MB: b90_decode(t) vs decode(t, 'base64')" "≤ 0.3" calls_on_large \
    b90_decode decode
  pair "10 × 50 MB: b90_decode_strict(t) vs decode(t, 'base64')" "" calls_on_large \
    b90_decode_strict decode
  pair "10 × 50 MB: b90_encode(d) vs encode(d, 'base64')" "" calls_on_large b90_encode encode

  # A query cancel in the middle of one long call: the time one call on a 658 MB text takes,
  # and the time the same statement takes to fail with a statement timeout of a tenth of that.
  psql_quiet >/dev/null <<'SQL'
CREATE TABLE long (b90 text);
ALTER TABLE long ALTER b90 SET STORAGE EXTERNAL;
INSERT INTO long SELECT b90_encode(textsend(repeat(string_agg(md5(i::text), ''), 16250)))
  FROM generate_series(1, 1000) AS i;
SQL
  whole=$(for ((i = 0; i < runs; i++)); do
    pg_time "SELECT length(b90_decode(b90)) FROM long"
  done | median)
  timeout=$(awk -v w="$whole" 'BEGIN { printf "%d", w / 10 }')
  cancelled=$(for ((i = 0; i < runs; i++)); do
    psql -X -q -c 'SET max_parallel_workers_per_gather = 0' -c "SET statement_timeout = $timeout" \
      -c '\timing on' -c "SELECT length(b90_decode(b90)) FROM long" 2>&1 |
      sed -n 's/^Time: \([0-9.]*\) ms.*/\1/p' | tail -1 || true
  done | median)
  echo
  echo "A statement timeout of $timeout ms stops b90_decode on one 658 MB text after" \
    "$cancelled ms; the whole call takes $whole ms."
  exit 0
fi

# SQLite: the same rows, in memory, timed by the shell's .timer (real seconds).
work=$(mktemp -d "${TMPDIR:-/tmp}/b90-sql-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
sqlite3 "$work/rows.db" <<'SQL'
.load sql/sqlite/b90
CREATE TABLE small AS
  WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000)
  SELECT randomblob(256) AS data FROM n;
ALTER TABLE small ADD COLUMN b90 TEXT;
ALTER TABLE small ADD COLUMN hex TEXT;
UPDATE small SET b90 = b90_encode(data), hex = hex(data);
SQL
sqlite_time() {
  printf '%s\n' ".load sql/sqlite/b90" "ATTACH '$work/rows.db' AS rows_db;" \
    "CREATE TEMP TABLE small AS SELECT * FROM rows_db.small;" ".timer on" "$1;" |
    sqlite3 :memory: | sed -n 's/^Run Time: real \([0-9.]*\).*/\1/p' | tail -1 |
    awk '{ printf "%.3f\n", $1 * 1000 }'
}
echo "SQLite, whole queries on an in-memory table:"
echo
echo "| query | b90 ms | hex ms | ratio |"
echo "| --- | ---: | ---: | ---: |"
pair "100 000 × 256 B: sum(length(b90_encode(d))) vs hex(d)" "" sqlite_time \
  "SELECT sum(length(b90_encode(data))) FROM small" \
  "SELECT sum(length(hex(data))) FROM small" | sed 's/ |  |$/ |/'
if [ "$(sqlite3 :memory: "SELECT unhex('00') IS NOT NULL" 2>/dev/null)" = 1 ]; then
  pair "100 000 × 256 B: sum(length(b90_decode(t))) vs unhex(h)" "" sqlite_time \
    "SELECT sum(length(b90_decode(b90))) FROM small" \
    "SELECT sum(length(unhex(hex))) FROM small" | sed 's/ |  |$/ |/'
else
  # This shell has no unhex(): decoding is set beside hex(), the other way.
  pair "100 000 × 256 B: sum(length(b90_decode(t))) vs hex(d), as this shell has no unhex()" "" \
    sqlite_time "SELECT sum(length(b90_decode(b90))) FROM small" \
    "SELECT sum(length(hex(data))) FROM small" | sed 's/ |  |$/ |/'
fi
pair "100 000 × 256 B: sum(length(b90_decode_strict(t))) vs hex(d)" "" sqlite_time \
  "SELECT sum(length(b90_decode_strict(b90))) FROM small" \
  "SELECT sum(length(hex(data))) FROM small" | sed 's/ |  |$/ |/'

# How the extensions size a decode's result, on the C API alone.
echo
echo "The ways to size and fill a decode's result, on the C API (bench/sql_room_bench.c):"
echo
cc -O2 -std=c99 -D_POSIX_C_SOURCE=199309L -Iinclude bench/sql_room_bench.c \
  build/release/lib/libb90.a -o "$work/room"
"$work/room"
