#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (address and undefined-behaviour sanitizers) into build-fuzz and
# runs every fuzz_* target for a while each, seeded from ../shared/corpus when it is there.
#   scripts/fuzz.sh [seconds per target, default 60] [target name filter]
# Findings land in build-fuzz/artifacts/<target>/; the script exits non-zero when any target failed.
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_PER_TARGET=${1:-60}
FILTER=${2:-}
BUILD_DIR=${FUZZ_BUILD_DIR:-build-fuzz}
CORPUS_ROOT=$(cd .. && pwd)/shared/corpus

if ! command -v clang++ >/dev/null; then
    echo "fuzz.sh: clang++ is needed (apt-get install -y clang libclang-rt-14-dev)" >&2
    exit 2
fi

CXX=clang++ CC=clang cmake -S . -B "$BUILD_DIR" -DZARNMAP_BUILD_FUZZ=ON -DZARNMAP_BUILD_TESTS=OFF \
    -DZARNMAP_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
targets=()
for src in fuzz/fuzz_*.cpp; do
    name=$(basename "$src" .cpp)
    [[ -z "$FILTER" || "$name" == *"$FILTER"* ]] && targets+=("$name")
done
cmake --build "$BUILD_DIR" -j2 --target "${targets[@]}"

# Seed folders of the real-file corpus for each target; targets not listed get every folder.
seeds_for() {
    case "$1" in
    fuzz_parse_opml) echo opml ;;
    fuzz_parse_docx) echo docx ;;
    fuzz_build_preview) echo "docx doc" ;;
    fuzz_decode_map*) echo "zip docx" ;;
    *) ls "$CORPUS_ROOT" 2>/dev/null || true ;;
    esac
}

failed=()
for name in "${targets[@]}"; do
    work="$BUILD_DIR/fuzz-corpus/$name"
    artifacts="$BUILD_DIR/artifacts/$name"
    mkdir -p "$work" "$artifacts"
    for folder in $(seeds_for "$name"); do
        [ -d "$CORPUS_ROOT/$folder" ] && cp -n "$CORPUS_ROOT/$folder"/* "$work"/ 2>/dev/null || true
    done
    echo "== $name: ${SECONDS_PER_TARGET}s"
    # Leak checking is off: Qt keeps process-wide caches (fonts, codecs) that it never frees.
    if ! ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=offscreen "$BUILD_DIR/fuzz/$name" "$work" -max_total_time="$SECONDS_PER_TARGET" \
        -timeout=20 -rss_limit_mb=4096 -max_len=262144 -detect_leaks=0 -print_final_stats=1 \
        -artifact_prefix="$artifacts/" 2>"$BUILD_DIR/$name.log"; then
        failed+=("$name")
        tail -40 "$BUILD_DIR/$name.log" >&2
    else
        grep -E "^stat::number_of_executed_units|^Done" "$BUILD_DIR/$name.log" || true
    fi
done

if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzz.sh: failures in ${failed[*]} (inputs in $BUILD_DIR/artifacts/)" >&2
    exit 1
fi
echo "fuzz.sh: ${#targets[@]} targets ran without findings"
