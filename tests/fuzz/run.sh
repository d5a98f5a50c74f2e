#!/bin/sh
# Build the key decoder fuzzer with clang in a folder of its own and run it for a bounded time.
# Usage: tests/fuzz/run.sh [seconds]   (default 60; RIGWAIN_FUZZ_BUILD picks the folder)
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${RIGWAIN_FUZZ_BUILD:-$root/build-fuzz}
seconds=${1:-60}

cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DRIGWAIN_FUZZ=ON -DRIGWAIN_BENCH=OFF >/dev/null
cmake --build "$build" --target key_decoder_fuzz -j "$(nproc 2>/dev/null || echo 2)"

# Seeds: a key of each terminal family, so the fuzzer starts inside the sequences.
corpus="$build/key_decoder_corpus"
mkdir -p "$corpus"
n=0
for seed in 'a' '\033' '\033OP' '\033[15~' '\033[1;5A' '\033[[A' '\033[7~' '\033[11^' \
  '\033x' '\303\251' '\033[200~y\033[201~' '\033[<0;12;5M'; do
  n=$((n + 1))
  printf "$seed" >"$corpus/seed$n"
done

"$build/tests/fuzz/key_decoder_fuzz" -max_total_time="$seconds" -max_len=512 \
  -print_final_stats=1 "$corpus"
