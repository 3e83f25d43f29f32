#!/usr/bin/env bash
# Installs what is missing (Debian packages), builds, and then either starts
# the program or runs every test.
#
#   bash scripts/setup.sh run    # install, build, start the program
#   bash scripts/setup.sh test   # install, build, run all tests
#                                # (normal, ASan+UBSan and TSan builds)
set -euo pipefail

mode="${1:-}"
if [[ "$mode" != "run" && "$mode" != "test" ]]; then
    echo "usage: bash scripts/setup.sh run|test" >&2
    exit 2
fi

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="$(nproc 2>/dev/null || echo 2)"

# Packages the program needs to build and run.
packages=(
    g++ make cmake pkg-config gzip
    freeglut3-dev libglew-dev libgl-dev libglu1-mesa-dev libgl1-mesa-dri
    libx11-dev
    console-setup-linux
)
# And the tests: GoogleTest, Google Benchmark, libpng (pictures of pages),
# XTest (the test driver's keys), an X server and a window manager.
if [[ "$mode" == "test" ]]; then
    packages+=(libgtest-dev libgmock-dev libbenchmark-dev libpng-dev libxtst-dev xvfb xauth evilwm python3)
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
if ((${#missing[@]} > 0)); then
    as_root=()
    if [[ "$(id -u)" != 0 ]]; then
        if ! command -v sudo >/dev/null 2>&1; then
            echo "These Debian packages are missing: ${missing[*]}" >&2
            echo "Installing them needs root: run this script as root, or install sudo, or install them first." >&2
            exit 1
        fi
        as_root=(sudo)
    fi
    echo "Installing: ${missing[*]}"
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

build() {   # build DIR [cmake options...]
    local dir="$1"; shift
    local log
    log="$(mktemp)"
    # The configure output is long; it is shown when configuring fails.
    if ! cmake -S "$root" -B "$root/$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >"$log" 2>&1; then
        cat "$log" >&2
        rm -f "$log"
        echo "Configuring $dir failed (see above)." >&2
        exit 1
    fi
    rm -f "$log"
    cmake --build "$root/$dir" -j "$jobs"
}

if [[ "$mode" == "run" ]]; then
    build build -DBUILD_TESTING=OFF -DBUILD_BENCHMARKS=OFF
    exec "$root/build/wave_winding"
fi

# Every test: the normal build with the end-to-end tests under Xvfb, then the
# suite again under AddressSanitizer+UBSan and under ThreadSanitizer.
status=0
build build -DBUILD_TESTING=ON -DBUILD_BENCHMARKS=ON
(cd "$root/build" && ctest --output-on-failure -j "$jobs") || status=1

build build-asan -DSANITIZE=address -DBUILD_TESTING=ON -DBUILD_BENCHMARKS=OFF
(cd "$root/build-asan" && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j "$jobs" -LE xvfb) || status=1

build build-tsan -DSANITIZE=thread -DBUILD_TESTING=ON -DBUILD_BENCHMARKS=OFF
(cd "$root/build-tsan" && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -j "$jobs" -LE xvfb) || status=1

if ((status == 0)); then echo "All test builds passed."; else echo "Some tests failed." >&2; fi
exit "$status"
