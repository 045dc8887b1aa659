#!/usr/bin/env bash
# Installs the packages the build, the program and the tests need (Debian 12, as root).
set -euo pipefail
pkgs=(cmake ninja-build g++ pkg-config ccache qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev
      libqt6sql6-sqlite qt6-charts-dev qt6-tools-dev qt6-l10n-tools qt6-translations-l10n
      liborcus-dev libixion-dev libxlsxwriter-dev libcurl4-openssl-dev zlib1g-dev
      libsqlite3-dev sqlite3 libsodium-dev libfontconfig-dev fonts-wqy-microhei xvfb xauth xdotool imagemagick poppler-utils
      python3 python3-aiosmtpd libicu-dev libbenchmark-dev unzip libxcb1-dev openssl ca-certificates locales)
# Wanted, not needed: a faster linker (the build uses it when present).
optional=(mold)
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
missing=()
for p in "${pkgs[@]}"; do
    installed "$p" || missing+=("$p")
done
if [ "$(id -u)" -eq 0 ]; then
    for p in "${optional[@]}"; do
        if ! installed "$p" && apt-cache show "$p" >/dev/null 2>&1; then
            missing+=("$p")
        fi
    done
fi
if [ ${#missing[@]} -gt 0 ]; then
    if [ "$(id -u)" -ne 0 ]; then
        echo "missing packages: ${missing[*]} (run as root to install them)" >&2
        exit 1
    fi
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
# The program runs under the Chinese locale (dates and names in the file dialog); generate it.
if [ "$(id -u)" -eq 0 ] && ! grep -qix 'zh_CN\.utf-\?8' <<< "$(locale -a 2>/dev/null || true)"; then
    sed -i 's/^# *\(zh_CN\.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    grep -q '^zh_CN\.UTF-8 UTF-8' /etc/locale.gen || echo 'zh_CN.UTF-8 UTF-8' >> /etc/locale.gen
    locale-gen >/dev/null
fi
