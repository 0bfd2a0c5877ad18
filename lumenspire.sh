#!/usr/bin/env bash
# Installs what the game needs, builds it, and then plays it, runs the tests or makes its package.
#   ./lumenspire.sh play      build the game alone and start it
#   ./lumenspire.sh test      build everything and run the whole test suite, plain and under the
#                             sanitizers, then each fuzz target for a few seconds
#   ./lumenspire.sh package   build a Release in build-package/ and make the Debian package there,
#                             lumenspire_<version>_<arch>.deb, then check it with lintian
#   ./lumenspire.sh --dry-run play|test|package
#                             say which packages the command needs and how it configures the
#                             build, and do nothing
set -euo pipefail
cd "$(dirname "$0")"

# What building and running the game needs: the compiler, the libraries, the dialog's face (built
# into the program), the graphics drivers, and the plugin with which SDL draws the windows' captions
# on a Wayland desktop that leaves them to the window.
game_packages=(
    build-essential cmake pkg-config
    libsdl2-dev libsdl2-mixer-dev libsdl2-ttf-dev libsdl2-image-dev
    libepoxy-dev libx11-dev libglm-dev libgl1-mesa-dri libegl-mesa0 libegl1
    fonts-liberation2 libdecor-0-plugin-1-cairo
)
# What the tests, the benchmarks, the tools and the fuzzing need besides; the art test runs the
# picture generators of tools/art, which need numpy, PIL and their fonts, the desktop tests play
# on a virtual X server under a window manager, and the Wayland test plays the game under weston
# inside a virtual X display.
test_packages=(
    python3 python3-numpy python3-pil
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    fonts-dejavu-core fonts-dejavu-extra fonts-urw-base35 fonts-linuxlibertine
    desktop-file-utils appstream
    clang libclang-rt-dev
    xvfb xdotool x11-utils openbox weston
    pulseaudio pulseaudio-utils
)
# What makes and checks the Debian package and the manual page; the suite's tests of them use it
# too.
packaging=(dpkg-dev file lintian mandoc groff-base)

# The game alone: the level compiler is built as part of it, nothing else is.
game_options=(-DLUMENSPIRE_TESTS=OFF -DLUMENSPIRE_BENCHMARKS=OFF -DLUMENSPIRE_TOOLS=OFF)
all_options=(-DLUMENSPIRE_TESTS=ON -DLUMENSPIRE_BENCHMARKS=ON -DLUMENSPIRE_TOOLS=ON)

dry_run=false
if [ "${1:-}" = "--dry-run" ]; then
    dry_run=true
    shift
fi

install_missing() { # packages...
    if $dry_run; then
        echo "packages: $*"
        return
    fi
    local missing=()
    for package in "$@"; do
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

build() { # build-dir, extra cmake arguments... [-- targets...]
    local dir=$1
    shift
    local arguments=() targets=()
    while [ $# -gt 0 ] && [ "$1" != "--" ]; do
        arguments+=("$1")
        shift
    done
    [ $# -gt 0 ] && shift && targets=(--target "$@")
    if $dry_run; then
        echo "configure: $dir -DCMAKE_BUILD_TYPE=RelWithDebInfo ${arguments[*]}"
        return
    fi
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${arguments[@]}" >/dev/null
    cmake --build "$dir" -j "$(nproc)" "${targets[@]}"
}

run_tests() { # build-dir
    (cd "$1" && ctest --output-on-failure -j "$(nproc)")
}

fuzz_briefly() { # fuzz-target, seed-folder
    local work
    work=$(mktemp -d)
    local status=0
    "$1" -max_total_time=5 -max_len=4096 -print_final_stats=0 -artifact_prefix=build-fuzz/ \
        "$work" "$2" 2>build-fuzz/fuzz.log || status=$?
    rm -rf "$work"
    if [ $status -ne 0 ]; then
        tail -n 40 build-fuzz/fuzz.log >&2
        echo "$1 found a fault; the input is in build-fuzz/" >&2
        return 1
    fi
    echo "$(basename "$1"): $(grep -o 'Done [0-9]* runs' build-fuzz/fuzz.log) without a fault"
}

case "${1:-}" in
play)
    install_missing "${game_packages[@]}"
    build build "${game_options[@]}"
    $dry_run && exit 0
    exec ./build/lumenspire
    ;;
test)
    install_missing "${game_packages[@]}" "${test_packages[@]}" "${packaging[@]}"
    build build "${all_options[@]}" -DLUMENSPIRE_WERROR=ON
    $dry_run && exit 0
    run_tests build
    echo "== again under AddressSanitizer and UndefinedBehaviorSanitizer"
    # Only what the suite runs: the programs beside it are built and run in the plain tree.
    build build-sanitize "${all_options[@]}" -DLUMENSPIRE_WERROR=ON -DLUMENSPIRE_SANITIZE=ON \
        -DLUMENSPIRE_BENCHMARKS=OFF \
        -- lumenspire_tests
    # With the leak check: what the GL driver keeps to the end is the only thing left out.
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
        LSAN_OPTIONS="suppressions=$(pwd)/tests/leak_suppressions.txt:print_suppressions=0" \
        run_tests build-sanitize
    if command -v clang++ >/dev/null; then
        echo "== the fuzz targets, a few seconds each"
        CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
            -DLUMENSPIRE_FUZZ=ON -DLUMENSPIRE_TESTS=OFF -DLUMENSPIRE_BENCHMARKS=OFF \
            -DLUMENSPIRE_TOOLS=OFF >/dev/null
        cmake --build build-fuzz -j "$(nproc)" --target fuzz_settings_reader fuzz_scores_reader fuzz_level_text \
            fuzz_demo_reader
        fuzz_briefly build-fuzz/fuzz/fuzz_settings_reader fuzz/corpus/settings
        fuzz_briefly build-fuzz/fuzz/fuzz_scores_reader fuzz/corpus/scores
        fuzz_briefly build-fuzz/fuzz/fuzz_level_text data/levels
        fuzz_briefly build-fuzz/fuzz/fuzz_demo_reader tests/demos
    fi
    ;;
package)
    install_missing "${game_packages[@]}" "${packaging[@]}"
    # Debian's own compiler and linker flags for packages (hardening included), given to CMake
    # itself so that a later configure of the folder keeps them.
    export DEB_BUILD_MAINT_OPTIONS=hardening=+all
    cppflags=$(dpkg-buildflags --get CPPFLAGS)
    build build-package -DCMAKE_BUILD_TYPE=Release "${game_options[@]}" \
        "-DCMAKE_C_FLAGS=$cppflags $(dpkg-buildflags --get CFLAGS)" \
        "-DCMAKE_CXX_FLAGS=$cppflags $(dpkg-buildflags --get CXXFLAGS)" \
        "-DCMAKE_EXE_LINKER_FLAGS=$(dpkg-buildflags --get LDFLAGS)"
    $dry_run && exit 0
    rm -f build-package/lumenspire_*.deb
    (cd build-package && cpack -G DEB)
    deb=$(ls build-package/lumenspire_*.deb)
    echo "== lintian $deb"
    lintian --display-info "$deb"
    echo "$deb: no lintian error"
    ;;
*)
    echo "usage: $0 [--dry-run] play|test|package" >&2
    exit 2
    ;;
esac
