#!/usr/bin/env bash
# Regenerates the compiler-written reference files under tests/platform/data/.
# Needs gfortran; the tests only read the committed files.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out="$here/../../tests/platform/data"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
gfortran -O0 -o "$work/oracle" "$here/oracle.f90"
mkdir -p "$out"
(cd "$work" && ./oracle && mv fort.12 gf_stream_inquire.txt)
for f in gf_records.bin gf_stream.bin gf_stream_inquire.txt gf_direct.bin; do
  cp "$work/$f" "$out/$f"
done
echo "wrote fixtures to $out"
