#!/bin/sh
# Build every fuzzer with clang in a folder of its own and run each for a bounded time.
# Usage: tests/fuzz/run.sh [seconds per fuzzer] [fuzzer...]   (default 25 s, all six;
# RIGWAIN_FUZZ_BUILD picks the folder). A crash leaves its input in the build folder.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${RIGWAIN_FUZZ_BUILD:-$root/build-fuzz}
seconds=${1:-25}
[ $# -gt 0 ] && shift
fuzzers=${*:-key_decoder_fuzz number_entry_fuzz player_file_fuzz delay_option_fuzz text_file_fuzz
  replay_reader_fuzz}

cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DRIGWAIN_FUZZ=ON -DRIGWAIN_BENCH=OFF >/dev/null
# shellcheck disable=SC2086
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" --target $fuzzers

# Seeds: a few inputs of each kind, so every fuzzer starts inside its own grammar.
seed() {
  corpus="$build/$1_corpus"
  mkdir -p "$corpus"
  shift
  n=0
  for bytes in "$@"; do
    n=$((n + 1))
    printf "$bytes" >"$corpus/seed$n"
  done
}
seed key_decoder_fuzz 'a' '\033' '\033OP' '\033[15~' '\033[1;5A' '\033[[A' '\033[7~' '\033[11^' \
  '\033x' '\303\251' '\033[200~y\033[201~' '\033[<0;12;5M'
seed number_entry_fuzz '\001\011\00155\r' '\000\011\0011.5E3\r' '\001\011\00140000\r0\r' \
  '\000\011\001-3.4D38 \r' '\001\011\001x\b\b12\033 7\r' '\001\030\120\0009;70\r' \
  '\001\026\01265\033\033xN8\r' '\000\011\001\033Y'
seed player_file_fuzz 'playwav -b332255 -v30 -k\r\n' 'wplay\n' '  "my player, loud" x\r\n' \
  'aplay -q, -v\r\n' '"unclosed\r\nnext' '\t \r\n'
seed delay_option_fuzz '/D50' '/d200' 'X/D30 /D70' '/D 1e3' '/D9E99' '/D-9E9' '  /D.5'
seed text_file_fuzz 'first\r\nsecond\nthird' '\311\315\315\273\r\n' 'caf\303\251 \342\225\220\r\n' \
  '\001\033[2J\177\r\n' '\302\233\302\205\r\n' '\355\240\200\364\220\200\200'
seed replay_reader_fuzz 'rigwain replay 1\ntail /D1\nseed 0 13:45:10\nkey 8120 n 5c1e9a02d4b7f316\n' \
  'rigwain replay 1\ntail\nkey 0 #13 0000000000000000\nsize 9 80 24\nkey 9 #0:59 ffffffffffffffff\n' \
  'rigwain replay 1\r\ntail /d50 x\r\nseed 5 23:59:59\r\nkey 7 #27 0123456789abcdef' \
  'rigwain replay 2\ntail\n' \
  'rigwain replay 1\ntail\nfile 0 rigwain.cfg whole 2e2f6375650d0a\nfile 1 rigwain.txt none\nsave 2 rigwain.cfg ok\n'

for fuzzer in $fuzzers; do
  echo "== $fuzzer for $seconds s"
  (cd "$build" && "./tests/fuzz/$fuzzer" -max_total_time="$seconds" -max_len=4096 \
    -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 "$build/${fuzzer}_corpus")
done
