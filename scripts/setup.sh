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

# Packages the build, the program and the tests need.
packages=(
    g++ make cmake pkg-config gzip
    libgtest-dev libgmock-dev libbenchmark-dev
    freeglut3-dev libglew-dev libgl-dev libglu1-mesa-dev libgl1-mesa-dri
    libx11-dev libxtst-dev
    console-setup-linux
)
if [[ "$mode" == "test" ]]; then
    packages+=(xvfb xauth evilwm)
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
if ((${#missing[@]} > 0)); then
    echo "Installing: ${missing[*]}"
    as_root=()
    if [[ "$(id -u)" != 0 ]]; then as_root=(sudo); fi
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

build() {   # build DIR [cmake options...]
    local dir="$1"; shift
    cmake -S "$root" -B "$root/$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
    cmake --build "$root/$dir" -j "$jobs"
}

if [[ "$mode" == "run" ]]; then
    build build -DBUILD_BENCHMARKS=OFF
    exec "$root/build/wave_winding"
fi

# Every test: the normal build with the end-to-end tests under Xvfb, then the
# suite again under AddressSanitizer+UBSan and under ThreadSanitizer.
status=0
build build -DBUILD_BENCHMARKS=ON
(cd "$root/build" && ctest --output-on-failure -j "$jobs") || status=1

build build-asan -DSANITIZE=address -DBUILD_BENCHMARKS=OFF
(cd "$root/build-asan" && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j "$jobs" -LE xvfb) || status=1

build build-tsan -DSANITIZE=thread -DBUILD_BENCHMARKS=OFF
(cd "$root/build-tsan" && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -j "$jobs" -LE xvfb) || status=1

if ((status == 0)); then echo "All test builds passed."; else echo "Some tests failed." >&2; fi
exit "$status"
