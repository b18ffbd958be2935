#!/usr/bin/env bash
# Long fuzzing runs of the harnesses in tests/fuzz:
#   tools/fuzz.sh [TARGET...] [--time S] [--runs N] [--jobs N]
#   tools/fuzz.sh --summary [TARGET...]
# Installs clang and libFuzzer's runtime when missing, builds build-fuzz (clang,
# libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer; the harnesses
# and their seeds only), then runs every target named (all when none is), N at
# a time in the background, each until it has made --runs executions or run
# --time seconds, and prints per target the executions, executions per second,
# coverage (cov, ft), corpus size and findings. Each target keeps its corpus in
# build-fuzz/corpus/TARGET, its findings (crash-, leak-, timeout-, oom- files)
# in build-fuzz/crashes/TARGET and its log in build-fuzz/logs/TARGET.log;
# later runs go on from the corpus. --summary prints the table from the logs
# of the last run (also while it is going on).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$root/build-fuzz
time_limit=1800
runs=10000000
jobs=4
summary_only=0
wanted=()
while (($#)); do
  case $1 in
    --time) time_limit=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --summary) summary_only=1; shift ;;
    -h | --help) sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "fuzz.sh: unknown option $1" >&2; exit 2 ;;
    *) wanted+=("$1"); shift ;;
  esac
done

# Per target: executions, executions per second, cov, ft, corpus files, findings.
summary() {
  printf '%-18s %12s %8s %7s %7s %7s %9s\n' target executions exec/s cov ft corpus findings
  local t log execs rate cov ft corpus findings last
  for t in "$@"; do
    log=$out/logs/$t.log
    [[ -f $log ]] || continue
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
    last=$(grep -E '^#[0-9]+' "$log" | tail -1 || true)
    [[ -n $execs ]] || execs=$(sed -nE 's/^#([0-9]+).*/\1/p' <<<"$last")
    [[ -n $rate ]] || rate=$(sed -nE 's/.* exec\/s: ([0-9]+).*/\1/p' <<<"$last")
    cov=$(sed -nE 's/.* cov: ([0-9]+).*/\1/p' <<<"$last")
    ft=$(sed -nE 's/.* ft: ([0-9]+).*/\1/p' <<<"$last")
    corpus=0 findings=0
    [[ -d $out/corpus/$t ]] && corpus=$(find "$out/corpus/$t" -type f | wc -l)
    [[ -d $out/crashes/$t ]] && findings=$(find "$out/crashes/$t" -type f \( -name 'crash-*' -o -name 'leak-*' \
      -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)
    printf '%-18s %12s %8s %7s %7s %7s %9s\n' "$t" "${execs:--}" "${rate:--}" "${cov:--}" "${ft:--}" "$corpus" \
      "$findings"
  done
}

if ((summary_only)); then
  if ((${#wanted[@]} == 0)); then
    for log in "$out"/logs/*.log; do [[ -f $log ]] && wanted+=("$(basename "$log" .log)"); done
  fi
  summary "${wanted[@]}"
  exit 0
fi

# clang and libFuzzer's runtime.
fuzzer_runtime() {
  command -v clang++ >/dev/null &&
    [[ -f "$(clang++ -print-resource-dir)/lib/linux/libclang_rt.fuzzer-x86_64.a" ]]
}
if ! fuzzer_runtime; then
  echo "Installing: clang libclang-rt-14-dev"
  sudo_cmd=()
  [[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq clang libclang-rt-14-dev
fi

if [[ ! -f $out/build.ninja ]]; then
  cmake -S "$root" -B "$out" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DORVELLA_FUZZ=ON \
    -DORVELLA_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$out" --target fuzz_all -j "$jobs"

# name max_len seeds regressions, one target a line.
declare -A max_len seeds regressions
all=()
while read -r name len seed regression; do
  [[ -z $name || $name == \#* ]] && continue
  all+=("$name")
  max_len[$name]=$len
  seeds[$name]=$seed
  regressions[$name]=$regression
done <"$out/fuzz-targets.txt"
if ((${#wanted[@]} == 0)); then
  wanted=("${all[@]}")
fi
for t in "${wanted[@]}"; do
  [[ -n ${max_len[$t]:-} ]] || {
    echo "fuzz.sh: no target '$t' (targets: ${all[*]})" >&2
    exit 2
  }
done

mkdir -p "$out/logs"
# The archive and response-file harnesses write their input to a file for
# every execution: in memory when the machine has a place for it.
if [[ -z ${TMPDIR:-} && -d /dev/shm && -w /dev/shm ]]; then
  export TMPDIR=/dev/shm
fi
run_target() {
  local t=$1
  local dirs=("$out/corpus/$t" "${seeds[$t]}")
  mkdir -p "$out/corpus/$t" "$out/crashes/$t"
  [[ -d ${regressions[$t]} ]] && dirs+=("${regressions[$t]}")
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$out/bin/fuzz_$t" "${dirs[@]}" -max_len="${max_len[$t]}" -timeout=1 -rss_limit_mb=2048 \
    -max_total_time="$time_limit" -runs="$runs" -artifact_prefix="$out/crashes/$t/" -print_final_stats=1 \
    >"$out/logs/$t.log" 2>&1
}

echo "Fuzzing ${wanted[*]}: $jobs at a time, up to $runs executions or $time_limit s each; logs in $out/logs"
running=0
for t in "${wanted[@]}"; do
  if ((running >= jobs)); then
    wait -n || true
    running=$((running - 1))
  fi
  run_target "$t" &
  running=$((running + 1))
done
wait || true
summary "${wanted[@]}"
