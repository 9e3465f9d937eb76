#!/usr/bin/env bash
# Cross-builds the Windows programs into BUILD_DIR (default build-windows) with
# the Qt-for-MinGW kit: from KELM_WINDOWS_QT if set, else unpacked once from
# ../shared/windows-kit/ into BUILD_DIR/kit. GoogleTest for MinGW is built once
# from Debian's sources (libgtest-dev) with the same cross compiler.
# Usage: windows-build.sh BUILD_DIR [TARGET...]
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-build-windows}")
shift || true
jobs=${JOBS:-$(nproc)}

kit=${KELM_WINDOWS_QT:-}
if [ -z "$kit" ]; then
  kit=$build/kit/kelm-win-kit
  if [ ! -f "$kit/lib/cmake/Qt6/qt.toolchain.cmake" ]; then
    archive=$(ls "$source_dir"/../shared/windows-kit/*.tar.xz 2>/dev/null | head -n1 || true)
    if [ -z "$archive" ]; then
      echo "No Qt for MinGW: set KELM_WINDOWS_QT to its folder, or put the kit archive in ../shared/windows-kit/" >&2
      exit 1
    fi
    echo "Unpacking $(basename "$archive")"
    rm -rf "$build/kit" && mkdir -p "$build/kit"
    tar -xJf "$archive" -C "$build/kit"
  fi
fi
toolchain=$kit/lib/cmake/Qt6/qt.toolchain.cmake
[ -f "$toolchain" ] || { echo "Not a Qt for MinGW kit: $kit" >&2; exit 1; }

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

gtest=$build/googletest
if [ ! -f "$gtest/lib/cmake/GTest/GTestConfig.cmake" ]; then
  cmake -S /usr/src/googletest -B "$build/googletest-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$kit/toolchain-mingw64.cmake" "${launcher[@]}" \
    -DCMAKE_INSTALL_PREFIX="$gtest" -Dgtest_disable_pthreads=OFF >/dev/null
  cmake --build "$build/googletest-build" -j "$jobs" --target install >/dev/null
fi

cmake -S "$source_dir" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DGTest_DIR="$gtest/lib/cmake/GTest" \
  "${launcher[@]}" >/dev/null
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build "$build" -j "$jobs" "${targets[@]}"
