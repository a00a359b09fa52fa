#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (address and undefined-behaviour sanitizers) into build-fuzz and
# runs every fuzz_* target for a while each, seeded from what the program itself writes and from the
# folders of ../shared/corpus that fit the target.
#   scripts/fuzz.sh [seconds per target, default 60] [target name filter]
# Findings land in build-fuzz/artifacts/<target>/; the script exits non-zero when any target failed.
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_PER_TARGET=${1:-60}
FILTER=${2:-}
BUILD_DIR=${FUZZ_BUILD_DIR:-build-fuzz}
# The corpus sits beside the repository; ZARNMAP_CORPUS names another place (a worktree elsewhere).
CORPUS_ROOT=${ZARNMAP_CORPUS:-$(cd .. && pwd)/shared/corpus}
MAX_LEN=262144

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
cmake --build "$BUILD_DIR" -j2 --target make_fuzz_seeds "${targets[@]}"

# Any sanitizer report stops the run and counts as a finding. Leak checking is off: Qt keeps
# process-wide caches (fonts, codecs) that it never frees.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:allow_user_segv_handler=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export QT_QPA_PLATFORM=offscreen

SEEDS="$BUILD_DIR/seeds"
"$BUILD_DIR/fuzz/make_fuzz_seeds" "$SEEDS"

# Folders of the real-file corpus for each target (.docx files are ZIP archives too).
seeds_for() {
    case "$1" in
    fuzz_parse_opml) echo opml ;;
    # "interchange" holds one folder per other editor's format.
    fuzz_parse_freemind) echo "interchange interchange/mm" ;;
    fuzz_parse_xmind) echo "interchange/xmind zip" ;;
    fuzz_parse_markdown) echo "interchange/md" ;;
    fuzz_parse_docx) echo "docx zip" ;;
    fuzz_preview_docx) echo "docx zip" ;;
    fuzz_preview_doc) echo "doc docx" ;;
    fuzz_decode_map_file | fuzz_decode_maps_archive) echo "zip docx" ;;
    fuzz_decode_picture) echo images ;;
    fuzz_render_pdf) echo pdf ;;
    fuzz_read_library) echo "" ;;
    *) ls "$CORPUS_ROOT" 2>/dev/null || true ;;
    esac
}

# A corpus folder that no target takes is named, so new sample files are never silently unused.
if [ -d "$CORPUS_ROOT" ] && [ -z "$FILTER" ]; then
    for folder in "$CORPUS_ROOT"/*/; do
        folder=$(basename "$folder")
        used=no
        for name in "${targets[@]}"; do
            [[ " $(seeds_for "$name") " == *" $folder "* ]] && used=yes
        done
        [ $used = yes ] || echo "fuzz.sh: no target takes the corpus folder $folder" >&2
    done
fi

failed=()
for name in "${targets[@]}"; do
    work="$BUILD_DIR/fuzz-corpus/$name"
    artifacts="$BUILD_DIR/artifacts/$name"
    log="$BUILD_DIR/$name.log"
    mkdir -p "$work" "$artifacts"
    seed_files=()
    for folder in $(seeds_for "$name"); do
        [ -d "$CORPUS_ROOT/$folder" ] || continue
        for f in "$CORPUS_ROOT/$folder"/*; do [ -f "$f" ] && seed_files+=("$f"); done
    done
    if [ -d "$SEEDS/$name" ]; then
        for f in "$SEEDS/$name"/*; do [ -f "$f" ] && seed_files+=("$f"); done
    fi
    for f in "${seed_files[@]}"; do cp -n "$f" "$work"/ 2>/dev/null || true; done

    status=0
    # Seeds over the length limit would only be seen cut short while fuzzing: each is first run whole.
    long=()
    for f in "${seed_files[@]}"; do
        [ "$(stat -c %s "$f")" -gt $MAX_LEN ] && long+=("$f")
    done
    if [ ${#long[@]} -gt 0 ]; then
        echo "== $name: ${#long[@]} seeds over $MAX_LEN bytes, run whole"
        "$BUILD_DIR/fuzz/$name" -timeout=60 -rss_limit_mb=4096 -detect_leaks=0 -artifact_prefix="$artifacts/" \
            "${long[@]}" >"$log" 2>&1 || status=1
    fi

    echo "== $name: ${SECONDS_PER_TARGET}s from $(ls "$work" | wc -l) inputs"
    if [ $status -eq 0 ]; then
        "$BUILD_DIR/fuzz/$name" "$work" -max_total_time="$SECONDS_PER_TARGET" -timeout=20 -rss_limit_mb=4096 \
            -max_len=$MAX_LEN -detect_leaks=0 -print_final_stats=1 -artifact_prefix="$artifacts/" \
            >>"$log" 2>&1 || status=1
    fi
    if [ $status -ne 0 ]; then
        failed+=("$name")
        tail -40 "$log" >&2
    else
        grep -E "INITED|DONE|^stat::number_of_executed_units|^stat::peak_rss" "$log" || true
    fi
done

if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzz.sh: failures in ${failed[*]} (inputs in $BUILD_DIR/artifacts/)" >&2
    exit 1
fi
echo "fuzz.sh: ${#targets[@]} targets ran without findings"
