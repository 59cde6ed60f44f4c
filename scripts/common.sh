# Shared by scripts/run, scripts/test and scripts/fuzz: install what is
# missing, then build.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${BUILD_DIR:-$ROOT/build}

# install_packages LIST...: the packages of the lists in scripts/ (one name a
# line, # comments) that are not installed yet.
install_packages() {
    local want=() missing=() list
    for list in "$@"; do
        mapfile -t -O "${#want[@]}" want < <(grep -v '^\s*#' "$ROOT/scripts/$list" | awk 'NF{print $1}')
    done
    for p in "${want[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# build [CMAKE_ARGS...]: configure into $BUILD and build everything.
build() {
    cmake -S "$ROOT" -B "$BUILD" -G Ninja "$@" >/dev/null
    cmake --build "$BUILD" --parallel "$(nproc)"
}
