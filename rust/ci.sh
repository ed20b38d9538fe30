#!/usr/bin/env bash
# The Rust crates' checks, offline, on Debian's crates: cargo test with Debian's toolchain in
# both link modes (the bundled sources, and an installed libb90 through pkg-config), clippy and
# rustfmt where Debian's toolchain has them, the packaged crates built from their .crate files
# by a new project with no libb90 installed, and cargo test once more with a current stable
# toolchain when one is on PATH. Needs the release build: cmake --workflow --preset release.
#
#     bash rust/ci.sh
set -euo pipefail
echo "== the Rust crates: Debian's cargo offline, bundled and through pkg-config, packed, stable"
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root/rust"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Debian's crates stand in for crates.io, through a cargo home of this run's own: the crates
# carry no such setting and resolve normally everywhere else.
export CARGO_HOME="$work/cargo-home"
mkdir -p "$CARGO_HOME"
cat >"$CARGO_HOME/config.toml" <<'EOF'
[source.crates-io]
replace-with = "debian"

[source.debian]
directory = "/usr/share/cargo/registry"

[net]
offline = true
EOF
export CARGO_TARGET_DIR="$work/target"
export B90_PROGRAMS="$root/build/release"
[ -x "$B90_PROGRAMS/b90" ] || { echo "rust/ci.sh: no $B90_PROGRAMS/b90: build it first"; exit 1; }
unset B90_SYS_USE_PKG_CONFIG B90_KERNEL
# A Cargo.lock is made afresh from Debian's crates, in the version 3 that cargo 1.65 reads.
rm -f Cargo.lock

debian() { PATH="/usr/bin:$PATH" "$@"; }
section() { echo "-- [${SECONDS}s] $*"; }
section "$(debian cargo --version), $(debian rustc --version)"

section "cargo test, the bundled sources"
debian cargo test --offline
debian cargo test --offline -p b90-bench --benches

if [ -x /usr/bin/cargo-clippy ]; then
  section "clippy"
  debian cargo clippy --offline --all-targets -- -D warnings
else
  section "clippy: SKIPPED, not in this Debian toolchain"
fi
if [ -x /usr/bin/rustfmt ]; then
  section "rustfmt"
  debian cargo fmt --check
else
  section "rustfmt: SKIPPED, not in this Debian toolchain"
fi

section "cargo test, libb90 installed and found through pkg-config"
prefix="$work/prefix"
cmake --install "$root/build/release" --prefix "$prefix" >/dev/null
# The examples in the documentation ran above; the tests run again on the installed library.
B90_SYS_USE_PKG_CONFIG=1 PKG_CONFIG_PATH="$prefix/lib/pkgconfig" LD_LIBRARY_PATH="$prefix/lib" \
  debian cargo test --offline -p b90-sys -p b90 --tests
test_binary=$(ls -t "$CARGO_TARGET_DIR"/debug/deps/vectors-* | grep -v '\.d$' | head -1)
LD_LIBRARY_PATH="$prefix/lib" ldd "$test_binary" | grep -q "$prefix/lib/libb90.so" ||
  { echo "the pkg-config build did not link the installed libb90"; exit 1; }

section "the packaged crates: b90-sys holds every source lib/sources.txt lists"
# The new project below builds both from their .crate files.
PATH="/usr/bin:$PATH" bash package.sh --offline --allow-dirty --no-verify >/dev/null
version=$(sed -n 's/^version = "\(.*\)"/\1/p' b90-sys/Cargo.toml | head -1)
packed=$(tar -tzf "$CARGO_TARGET_DIR/package/b90-sys-$version.crate")
missing=$( (echo include/b90.h lib/sources.txt | tr ' ' '\n'; grep -v -e '^#' -e '^\[' -e '^$' "$root/lib/sources.txt" | sed 's|^|lib/|') |
  sed "s|^|b90-sys-$version/libb90/|" | grep -vxF -f <(echo "$packed") || true)
[ -z "$missing" ] || { echo "not in the b90-sys crate: $missing"; exit 1; }
[ ! -e b90-sys/libb90 ] || { echo "package.sh left its copy behind"; exit 1; }
mkdir "$work/unpacked"
for crate in "$CARGO_TARGET_DIR"/package/*.crate; do tar -xzf "$crate" -C "$work/unpacked"; done

section "a new project depending on b90 by path, packaged or in the repository, builds with no libb90 installed"
consumer="$work/consumer"
mkdir -p "$consumer/src"
cat >"$consumer/src/main.rs" <<'EOF'
use std::io::Write;

fn main() {
    let data: Vec<u8> = (0..100_000u32).map(|i| (i * 7919 % 251) as u8).collect();
    let text = b90::encode(&data);
    assert_eq!(b90::decode(&text), data);
    let mut encoder = b90::write::Encoder::new(Vec::new(), b90::LINE_LENGTH);
    encoder.write_all(&data).unwrap();
    assert_eq!(encoder.finish().unwrap(), text.as_bytes());
    println!("b90 {} on {}: {} bytes round trip", b90::version(), b90::kernel(), data.len());
}
EOF
for source in packaged repository; do
  cat >"$consumer/Cargo.toml" <<EOF
[package]
name = "consumer"
version = "0.1.0"
edition = "2021"

[dependencies]
EOF
  if [ "$source" = packaged ]; then
    # The packaged b90 asks for b90-sys from crates.io: the unpacked one stands in for it.
    printf 'b90 = { path = "%s" }\n\n[patch.crates-io]\nb90-sys = { path = "%s" }\n' \
      "$work/unpacked/b90-$version" "$work/unpacked/b90-sys-$version" >>"$consumer/Cargo.toml"
  else
    printf 'b90 = { path = "%s" }\n' "$root/rust/b90" >>"$consumer/Cargo.toml"
  fi
  rm -f "$consumer/Cargo.lock"
  # pkg-config finds nothing, so nothing installed can stand in for the bundled sources.
  (cd "$consumer" && PKG_CONFIG_LIBDIR=/nonexistent PKG_CONFIG_PATH= LD_LIBRARY_PATH= \
    CARGO_TARGET_DIR="$work/consumer-target" debian cargo run --offline --quiet)
  ! ldd "$work/consumer-target/debug/consumer" | grep -q libb90 ||
    { echo "the $source crates linked a shared libb90"; exit 1; }
done

# A current stable toolchain, where one comes before Debian's on PATH or in ~/.cargo/bin.
stable=$(command -v cargo || true)
if [ -z "$stable" ] || [ "$stable" = /usr/bin/cargo ]; then
  stable="${HOME:+$HOME/.cargo/bin/cargo}"
fi
if [ -x "$stable" ] && [ "$("$stable" --version)" != "$(debian cargo --version)" ]; then
  section "cargo test, $("$stable" --version), the tests without the documentation's examples"
  PATH="$(dirname "$stable"):$PATH" "$stable" test --offline --tests
else
  section "cargo test with a current stable toolchain: SKIPPED, none on PATH"
fi
section "done"
