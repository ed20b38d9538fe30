#!/usr/bin/env bash
# The docs' examples: every fenced block of README.md and docs/*.md run as written, in a scratch
# copy of the tree, with what each console block prints compared with the page. Needs the
# release, test and wasm builds, as .ci/run makes them before it calls this.
set -euo pipefail
cd "$(dirname "$0")/.."
echo "== the docs: every snippet of the README and docs/, run as written"
# Debian's interpreter, which has Dask and builds the Python package offline.
/usr/bin/python3 docs/check_snippets.py "$@"
