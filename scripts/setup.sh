#!/usr/bin/env bash
# Installs what building, running and testing need; does nothing when all is present.
set -euo pipefail

if [ "$(uname -s)" = "Darwin" ]; then
  command -v brew >/dev/null || { echo "Homebrew is required: https://brew.sh" >&2; exit 1; }
  for f in cmake qt nlohmann-json googletest; do
    brew list --versions "$f" >/dev/null 2>&1 || brew install "$f"
  done
  exit 0
fi

pkgs=(cmake g++ make pkg-config qt6-base-dev nlohmann-json3-dev libgtest-dev
      libbenchmark-dev xvfb xauth x11-utils fonts-noto-color-emoji openssl fonts-dejavu-core
      clang libclang-rt-dev)  # clang and its libFuzzer for scripts/fuzz.sh
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo_cmd apt-get update -qq
  $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
