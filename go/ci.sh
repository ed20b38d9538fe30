#!/usr/bin/env bash
# The Go package's CI step, run from .ci/run after the release build (build/release holds the
# programs and the library to install): the bundle's freshness, gofmt and go vet; the tests
# under the race detector with the bundled library, on the fastest kernel and on the scalar
# one (the fuzz target runs its seeds there; fuzzing itself is left to `go test -fuzz`, whose
# instrumented build would cost as much as the rest); the tests cross-built for arm64 and run
# under qemu-user; the tests against the installed library (-tags b90_system); and a new module
# that uses the package through a replace directive, built with no libb90 installed, and
# vendored. Offline: GOPROXY=off, with caches of its own.
#     bash go/ci.sh
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root/go"
echo "== the Go package: the bundle, vet, tests under the race detector, arm64, both link modes"

work=$(mktemp -d)
# The module cache is read-only; make it removable.
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
export GOPROXY=off GOFLAGS= GONOSUMDB= GOTOOLCHAIN=local CGO_ENABLED=1
export GOCACHE=$work/cache GOPATH=$work/gopath
unset PKG_CONFIG_PATH CGO_CFLAGS CGO_CXXFLAGS CGO_LDFLAGS
export B90_PROGRAMS=$root/build/release B90_VECTORS=$root/tests/vectors/vectors.tsv
[ -x "$B90_PROGRAMS/b90" ] || { echo "go/ci.sh: no $B90_PROGRAMS/b90: run the release build first" >&2; exit 1; }
go version

echo "-- the bundled copy of libb90"
bash bundle.sh --check

echo "-- gofmt and go vet"
unformatted=$(gofmt -l .)
[ -z "$unformatted" ] || { echo "not gofmt-formatted: $unformatted" >&2; exit 1; }
go vet ./...

echo "-- go test -race, the bundled library, on the fastest kernel and on the scalar one"
go test -race ./...
B90_KERNEL=scalar go test -race ./...

echo "-- the tests cross-built for arm64, the NEON kernels, run under qemu-user"
CGO_ENABLED=1 GOARCH=arm64 CC=aarch64-linux-gnu-gcc CXX=aarch64-linux-gnu-g++ \
  go test -exec "qemu-aarch64 -L /usr/aarch64-linux-gnu" .

echo "-- go test -tags b90_system, against the installed library through pkg-config"
prefix=$work/prefix
cmake --install "$root/build/release" --prefix "$prefix" >/dev/null
pc=$(find "$prefix" -name b90.pc -print -quit)
(
  export PKG_CONFIG_PATH LD_LIBRARY_PATH
  PKG_CONFIG_PATH=$(dirname "$pc")
  LD_LIBRARY_PATH=$(pkg-config --variable=libdir b90)
  go vet -tags b90_system ./...
  go test -tags b90_system ./...
)

echo "-- a new module using the package by a replace directive, with no libb90 installed"
# The package's folder alone, as a module zip holds it, and nothing of the repository's.
consumer=$work/consumer
mkdir -p "$consumer"
cp -R "$root/go" "$work/b90"
cat >"$consumer/go.mod" <<EOF
module example.test/consumer

go 1.19

require libb90.invalid/b90 v0.0.0

replace libb90.invalid/b90 => $work/b90
EOF
cat >"$consumer/main.go" <<'EOF'
// Encodes standard input (-d: decodes it) to standard output.
package main

import (
	"io"
	"os"

	"libb90.invalid/b90"
)

func main() {
	var err error
	if len(os.Args) > 1 && os.Args[1] == "-d" {
		_, err = io.Copy(os.Stdout, b90.NewDecoder(os.Stdin))
	} else {
		encoder := b90.NewEncoder(os.Stdout, b90.LineLength)
		if _, err = io.Copy(encoder, os.Stdin); err == nil {
			err = encoder.Close()
		}
	}
	if err != nil {
		os.Stderr.WriteString(err.Error() + "\n")
		os.Exit(1)
	}
}
EOF
(cd "$consumer" && PKG_CONFIG_PATH=$work/nowhere go build -o consumer .)
! ldd "$consumer/consumer" | grep -q libb90 || { echo "the consumer links a libb90" >&2; exit 1; }
"$consumer/consumer" <"$root/examples/sample.bin" | cmp - "$root/examples/sample.txt"
"$consumer/consumer" -d <"$root/examples/sample.txt" | cmp - "$root/examples/sample.bin"
echo "ok    the consumer module builds with the bundled library and round-trips the sample"
# go mod vendor copies only the folders of packages: the bundle's are packages, so all of it.
(cd "$consumer" && go mod vendor)
diff -r -x '*_test.go' -x go.mod "$work/b90" "$consumer/vendor/libb90.invalid/b90"
echo "ok    go mod vendor copies all the package needs"
