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

# Unpacks Debian packages into the directory $1 without installing them (for
# test peers whose packages depend on programs the tests do not want on the
# machine). A package unpacked before is kept; one that cannot be downloaded
# is reported, and its tests skip themselves.
unpack_packages() {
  local dest=$1 pkg updated=no work
  shift
  mkdir -p "$dest"
  work=$(mktemp -d)
  chmod 755 "$work"  # apt's download user must be able to write here
  for pkg in "$@"; do
    [[ -f "$dest/.unpacked-$pkg" ]] && continue
    if ! (cd "$work" && apt-get download -qq "$pkg" >/dev/null 2>&1); then
      if [[ $updated == no ]]; then
        apt-get update -qq >/dev/null || true
        updated=yes
      fi
      (cd "$work" && apt-get download -qq "$pkg" >/dev/null 2>&1) || {
        echo "cannot download $pkg: the tests that need it will be skipped" >&2
        continue
      }
    fi
    dpkg-deb -x "$work"/"$pkg"_*.deb "$dest"
    rm -f "$work"/"$pkg"_*.deb
    touch "$dest/.unpacked-$pkg"
    echo "unpacked $pkg"
  done
  rm -rf "$work"
}
