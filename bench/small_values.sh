#!/usr/bin/env bash
# The small-value table: one call of encode and decode on 16, 100 and 1000 bytes in C, Python
# and JavaScript, each beside its own base64 of the same data, measured in one run.
# usage: bench/small_values.sh [ROUNDS]     (from the repository's top; ROUNDS defaults to 11)
# Each part prints rows of LANGUAGE, CALL, BYTES, b90's ns, the base64's ns and its name,
# separated by tabs; a part that is not in this checkout is left out, saying so.
set -euo pipefail
rounds=${1:-11}
cd "$(dirname "$0")/.."

cmake --workflow --preset bench >/dev/null
cmake --workflow --preset wasm >/dev/null
rows=$(mktemp)
venv=$(mktemp -d)
trap 'rm -rf "$rows" "$venv"' EXIT

if [ -x build/bench/bench/small_values ]; then
  build/bench/bench/small_values "$rounds" >>"$rows"
else
  echo "small_values.sh: no OpenSSL headers (libssl-dev) for the C part; C is left out" >&2
fi
if [ -f bench/python_small_values.py ]; then
  # The Python module installed from this checkout, as the Python tests have it.
  /usr/bin/python3 -m venv --system-site-packages "$venv"
  "$venv/bin/pip" install --quiet --no-index --no-build-isolation . >/dev/null
  "$venv/bin/python" bench/python_small_values.py "$rounds" >>"$rows"
else
  echo "small_values.sh: no bench/python_small_values.py here; Python is left out" >&2
fi
node bench/javascript_bench.mjs --small --rounds="$rounds" >>"$rows"

echo "Nanoseconds a call, medians of $rounds interleaved turns; text in lines of 76"
echo "| language | call | bytes | b90 | base64 | b90 / base64 | the base64 |"
echo "|---|---|---:|---:|---:|---:|---|"
awk -F '\t' '{ printf "| %s | %s | %d | %.0f | %.0f | %.2f× | `%s` |\n", $1, $2, $3, $4, $5, $4 / $5, $6 }' "$rows"
