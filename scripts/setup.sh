#!/usr/bin/env bash
# Installs what building and testing both targets needs on a Debian 12 machine
# (as root), and registers the zh_CN.UTF-8 locale. Idempotent: when everything
# is present it only checks and returns. apt's own output goes to
# build/logs/apt-*.log and is shown only when apt fails.
set -euo pipefail
steps_name=setup
source "$(dirname "$0")/steps.sh"

# One package a line, in groups.
packages=(
  # Linux build and tests
  cmake
  ninja-build
  g++
  pkg-config
  googletest
  # the Python example run by the package tests
  python3
  # the Debian packages' Depends (dpkg-shlibdeps) and multiarch folders
  dpkg-dev
  # Windows cross build (mingw-w64, -posix compilers)
  g++-mingw-w64-i686-posix
  g++-mingw-w64-x86-64-posix
  binutils-mingw-w64-i686
  binutils-mingw-w64-x86-64
  # arm64 cross build (linux-arm64): Debian's cross compilers; its arm64
  # libraries and qemu-user are unpacked into build/cache/ by the scripts
  g++-aarch64-linux-gnu
  # Windows tests under 64-bit Wine
  wine
  wine64
  # Libraries: libgcrypt for both systems, JSON for the simulator's profiles
  libgcrypt20-dev
  libgcrypt-mingw-w64-dev
  nlohmann-json3-dev
  # The card service: Boost's headers (Beast, Asio) for HTTP; Chromium for its browser test
  libboost-dev
  chromium
  # Chinese texts: Wine's code page 936 and a CJK font
  locales
  fonts-wqy-zenhei
  # The pcsc backend: PC/SC's client library and headers; for its end-to-end
  # tests pcscd, the virtual reader and the namespace tools
  libpcsclite-dev
  pcscd
  vsmartcard-vpcd
  util-linux
  iproute2
  # Fuzz targets (clang's libFuzzer)
  clang-14
  libclang-rt-14-dev
  # Test windows: Qt 5 Widgets on Linux, a virtual X server for the Win32 window under Wine
  qtbase5-dev
  xvfb
  xauth
  # The Windows PC/SC test: a Debian trixie root for Wine 10 (scripts/trixie-root.sh).
  # 32-bit Wine and qemu-user are not installed: scripts/with-i686.sh unpacks
  # them into build/cache/ and uses them in namespaces of its own.
  debootstrap
  # The Windows Installer package (wixl, msibuild, msiinfo) and Authenticode signing
  wixl
  msitools
  osslsigncode
  # the signing test's throw-away certificate; the installed service's test
  openssl
  curl
  # The web client's package, its type check and the API description's lint
  # (npm's tools are installed into build/, never globally; this machine's
  # nodejs carries npm)
  nodejs
)

# Reads apt's status lines ("dlstatus:N:PERCENT:..." while downloading,
# "pmstatus:PACKAGE:PERCENT:..." while unpacking and configuring) and prints a
# line at every tenth of each phase, with the time since the step began.
apt_progress() {
  local kind name percent rest phase last="" shown=-1 tenth
  while IFS=: read -r kind name percent rest; do
    case $kind in
      dlstatus) phase="downloading" ;;
      pmstatus) phase="unpacking and configuring" ;;
      *) continue ;;
    esac
    [[ $percent =~ ^[0-9]+ ]] || continue
    tenth=$((${percent%%.*} / 10))
    if [[ $phase != "$last" ]] || ((tenth > shown)); then
      last=$phase
      shown=$tenth
      echo "setup:   $phase $((tenth * 10))% ($(elapsed $((SECONDS - steps_started))))"
    fi
  done
}

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]} == 0)); then
  echo "setup: the ${#packages[@]} packages are installed"
else
  if ((EUID != 0)); then
    echo "setup: missing packages: ${missing[*]}" >&2
    echo "setup: installing them needs root: run this script as root (or install them with apt-get)" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive LC_ALL=C
  step "reading the package lists (apt-get update, usually under a minute)"
  logged apt-update apt-get update
  step_done

  # apt's own summary, without installing: how many packages, how many bytes.
  summary=$(apt-get install --assume-no --no-install-recommends "${missing[@]}" 2>&1 || true)
  count=$(sed -n 's/.* \([0-9][0-9]*\) newly installed.*/\1/p' <<<"$summary")
  download=$(sed -n 's/^Need to get \(.*\) of archives\.$/\1/p' <<<"$summary")
  disk=$(sed -n 's/^After this operation, \(.*\) of additional disk space.*/\1/p' <<<"$summary")
  step "installing ${#missing[@]} packages named here, ${count:-?} with their dependencies" \
    "(download ${download:-?}, ${disk:-?} on disk; on a fresh machine about 4 minutes)"
  # apt reports its progress on the status descriptor: download, then
  # unpacking and configuring; a line at every tenth of each.
  mkdir -p "$steps_logs"
  status=0
  apt-get install -y -q --no-install-recommends -o APT::Status-Fd=3 "${missing[@]}" \
    3>&1 >"$steps_logs/apt-install.log" 2>&1 | apt_progress || status=$?
  if ((status != 0)); then
    echo "setup: FAILED: apt-get install (status $status)" >&2
    echo "---- last lines of build/logs/apt-install.log ----" >&2
    tail -n 40 "$steps_logs/apt-install.log" >&2
    exit "$status"
  fi
  step_done
fi

# Wine takes the ANSI code page 936 from this locale. Registered in
# /etc/locale.gen, so that a later locale-gen keeps it.
locale_line="zh_CN.UTF-8 UTF-8"
if ! grep -qx "$locale_line" /etc/locale.gen 2>/dev/null ||
  ! locale -a 2>/dev/null | grep -qiE '^zh_CN\.utf-?8$'; then
  if ((EUID != 0)); then
    echo "setup: the zh_CN.UTF-8 locale is not registered; run this script as root" >&2
    exit 1
  fi
  step "registering the zh_CN.UTF-8 locale in /etc/locale.gen and generating it (about 10 s)"
  if grep -qx "# $locale_line" /etc/locale.gen; then
    sed -i "s/^# $locale_line\$/$locale_line/" /etc/locale.gen
  elif ! grep -qx "$locale_line" /etc/locale.gen; then
    echo "$locale_line" >>/etc/locale.gen
  fi
  # --keep-existing: generate what is missing, without first removing the
  # locales already generated (a Wine run elsewhere may be using them).
  logged locale-gen locale-gen --keep-existing
  step_done
fi
