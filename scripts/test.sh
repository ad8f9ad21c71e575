#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: unit, integration and end-to-end in a
# normal build, then unit and integration once more under AddressSanitizer and
# UndefinedBehaviorSanitizer, then the fuzz targets for a bounded time.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

"$root/scripts/deps.sh"

echo "== build"
"$root/scripts/build.sh" "$root/build"
echo "== tests (unit, integration, e2e)"
(cd "$root/build" && ctest --output-on-failure -j2 --timeout 600)

echo "== sanitizer build (ASan + UBSan): the unit and integration tests only"
cmake -S "$root" -B "$root/build-asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVX_SANITIZE=ON \
    -DVX_BENCH=OFF >/dev/null
targets=$(cmake --build "$root/build-asan" --target help |
    grep -o -E '^vx_(unit|integration)_[A-Za-z0-9_]*' | sort -u)
# shellcheck disable=SC2086
cmake --build "$root/build-asan" -j"$(nproc)" --target $targets
echo "== sanitizer tests (unit, integration)"
(cd "$root/build-asan" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --output-on-failure -j2 -L 'unit|integration' --timeout 900)

if compgen -G "$root/tests/fuzz/*/LINK" >/dev/null; then
    echo "== fuzz (bounded time on the seed corpora)"
    cmake -S "$root" -B "$root/build-fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DVX_FUZZ=ON -DVX_BENCH=OFF -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang >/dev/null
    targets=$(cmake --build "$root/build-fuzz" --target help | grep -o 'vx_fuzz_[A-Za-z0-9_]*' | sort -u)
    # shellcheck disable=SC2086
    cmake --build "$root/build-fuzz" -j"$(nproc)" --target $targets
    (cd "$root/build-fuzz" && ctest --output-on-failure -j2 -L fuzz --timeout 600)
fi
