#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, if any is missing.
set -euo pipefail
packages=(cmake ninja-build g++ pkg-config qt6-base-dev libgtest-dev libgmock-dev
          ser2net  # the network tests and benchmark serve the simulated adapter through it
          libbenchmark-dev fonts-ipafont-gothic fontconfig libcli11-dev nlohmann-json3-dev
          qt6-translations-l10n  # Qt's own texts in Japanese
          # real windows under a real window manager, driven as a user would
          xvfb openbox x11-utils xdotool
          ansible-core  # the k58ta.adapter collection played against simulated adapters
          python3-jsonschema  # every k58ta --json document the tests make, checked against its schema
          # the Debian package and its check
          dpkg-dev file desktop-file-utils groff-base lintian appstream
          clang-14 libclang-rt-14-dev  # the fuzzers (libFuzzer, sanitizers)
          libsqlite3-dev  # the history of charges and calls
          locales)  # a comma-decimal locale (below) for the tests of numbers
# The test machine for the kernel's own serial drivers (label vm), without
# what the emulator recommends for desktops.
lean=(qemu-system-x86 debootstrap cpio)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
lean_missing=()
for p in "${lean[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || lean_missing+=("$p")
done
export DEBIAN_FRONTEND=noninteractive
if ((${#missing[@]})); then
  apt-get install -y "${missing[@]}" || { apt-get update && apt-get install -y "${missing[@]}"; }
fi
if ((${#lean_missing[@]})); then
  apt-get install -y --no-install-recommends "${lean_missing[@]}" ||
    { apt-get update && apt-get install -y --no-install-recommends "${lean_missing[@]}"; }
fi
# The programs run under a locale whose decimal separator is a comma, in the
# tests: generated once from the locales package's own definitions.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
