#!/usr/bin/env bash
# Installs what the game needs, builds it, and then plays it or runs the tests.
#   ./lumenspire.sh play   build and start the game
#   ./lumenspire.sh test   build and run the whole test suite, plain and under the sanitizers
set -euo pipefail
cd "$(dirname "$0")"

packages=(
    build-essential cmake pkg-config
    libsdl2-dev libsdl2-mixer-dev libsdl2-ttf-dev libsdl2-image-dev
    libepoxy-dev libglm-dev libgl1-mesa-dri libegl-mesa0 libegl1
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    fonts-dejavu-core fonts-liberation2
)

install_missing() {
    local missing=()
    for package in "${packages[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$package")
        fi
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "Installing: ${missing[*]}"
        local sudo=()
        [ "$(id -u)" -eq 0 ] || sudo=(sudo)
        "${sudo[@]}" apt-get update -qq
        DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}"
    fi
}

build() { # build-dir, extra cmake arguments...
    local dir=$1
    shift
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
    cmake --build "$dir" -j "$(nproc)"
}

run_tests() { # build-dir
    (cd "$1" && ctest --output-on-failure -j "$(nproc)")
}

case "${1:-}" in
play)
    install_missing
    build build
    exec ./build/lumenspire
    ;;
test)
    install_missing
    build build
    run_tests build
    echo "== again under AddressSanitizer and UndefinedBehaviorSanitizer"
    build build-sanitize -DLUMENSPIRE_SANITIZE=ON -DLUMENSPIRE_BENCHMARKS=OFF
    ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 run_tests build-sanitize
    ;;
*)
    echo "usage: $0 play|test" >&2
    exit 2
    ;;
esac
