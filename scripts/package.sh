#!/usr/bin/env bash
# Installs what is missing, builds the programs (not the tests) and makes the
# Debian package build/package/k58ta_VERSION-1_ARCH.deb.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
# Compiled and linked as Debian builds its own packages (hardening included,
# -O2 rather than the release type's -O3), less the debug information that
# stripping would throw away.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all DEB_CXXFLAGS_MAINT_STRIP=-g
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
# Installing then needs only what is installed, not the whole tree.
cmake -S . -B build/package -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE=-DNDEBUG \
  -DK58_BENCH=OFF -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON -DCMAKE_CXX_FLAGS="$cxxflags" \
  -DCMAKE_EXE_LINKER_FLAGS="$ldflags"
cmake --build build/package -j "$(nproc)" --target k58_installed
(cd build/package && cpack -G DEB)
ls build/package/k58ta_*.deb
