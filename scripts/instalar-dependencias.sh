#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing need, only when missing.
set -euo pipefail

paquetes=(
    build-essential cmake pkg-config clang-format
    qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql qt6-qpa-plugins
    qt6-translations-l10n
    qt6-charts-dev libqt6opengl6-dev qt6-svg-dev
    postgresql-15
    libzip-dev libpugixml-dev libsqlite3-dev libxlsxwriter-dev
    xdg-utils fonts-dejavu-core
    librsvg2-bin
)

faltan=()
for p in "${paquetes[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        faltan+=("$p")
    fi
done

if [ ${#faltan[@]} -eq 0 ]; then
    exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi
echo "Instalando: ${faltan[*]}"
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${faltan[@]}"
