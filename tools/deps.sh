#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need, when any is missing:
# help2man makes the manual pages at build time; bash-completion runs zrt1ctl's completion in its
# test; chromium, poppler-utils and zlib1g-dev render and check zrt1ctl's report in its browser
# test. (tools/package-proof.sh installs the tools it needs itself.)
set -euo pipefail
packages=(cmake g++ make pkg-config qt6-base-dev qt6-translations-l10n libgtest-dev libgmock-dev
          libmodbus-dev libcli11-dev nlohmann-json3-dev libkainjow-mustache-dev libfontconfig-dev fonts-dejavu-core fonts-urw-base35
          help2man bash-completion chromium poppler-utils zlib1g-dev)
# Further packages that one task needs (the fuzzers' clang, say) come as arguments.
packages+=("$@")
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${missing[@]}"
fi
