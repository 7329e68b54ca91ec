#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing.
set -euo pipefail
packages=(g++ cmake make pkg-config ccache libwxgtk3.2-dev libcurl4-openssl-dev libglib2.0-dev
          nlohmann-json3-dev libsqlite3-dev libxml2-dev
          desktop-file-utils appstream man-db dpkg-dev dbus-daemon
          libgtest-dev googletest libbenchmark-dev clang libclang-rt-dev fonts-ipafont-gothic xdg-utils xvfb xauth openbox x11-utils)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}" >/dev/null
fi
