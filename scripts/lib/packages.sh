# Shared by the scripts: installs Debian packages that are missing, quietly,
# and readies Wine for console programs.

ensure_packages() {
  local missing=()
  local pkg
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
  done
  if ((${#missing[@]})); then
    echo "installing: ${missing[*]}"
    local sudo=()
    [[ $(id -u) -eq 0 ]] || sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null
  fi
}

# Wine builds its prefix on first use, which takes longer than a test should;
# do it once up front, without dialogs or debug chatter.
prepare_wine() {
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="
  if [[ ! -f "${WINEPREFIX:-$HOME/.wine}/system.reg" ]]; then
    echo "preparing the Wine prefix"
    wineboot --init >/dev/null 2>&1 || true
    wineserver --wait 2>/dev/null || true
  fi
}
