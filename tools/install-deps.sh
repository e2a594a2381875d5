#!/usr/bin/env bash
# Installs what building and testing Tarvesk needs on Debian 12, once:
# the native and MinGW-w64 compilers (i686 for the product, x86-64 for the
# build that measures and checks), GoogleTest's sources, Wine (the 32-bit
# loader for our programs; the 64-bit one brings a native wineserver, which
# matters where the 32-bit half runs under an emulator),
# Xvfb and the tools that drive and photograph windows, a CJK font, Wine's own
# fonts (Marlett draws the caption buttons), and the
# zh_CN.UTF-8 locale. Does nothing when all of it is there already.
set -euo pipefail

packages=(cmake ninja-build g++ googletest g++-mingw-w64-i686 g++-mingw-w64-x86-64 wine wine64 wine32:i386
          xvfb xdotool x11-utils imagemagick fonts-wqy-microhei fonts-wine locales python3
          clang clang-format libclang-rt-14-dev valgrind git time)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO=sudo
  dpkg --print-foreign-architectures | grep -qx i386 || $SUDO dpkg --add-architecture i386
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Wine takes its ANSI code page from the locale: zh_CN.UTF-8 gives code page 936.
if ! locale -a 2>/dev/null | grep -qi '^zh_CN\.utf-\?8$'; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO sed -i 's/^# *\(zh_CN.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^zh_CN.UTF-8 UTF-8' /etc/locale.gen || echo 'zh_CN.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
  $SUDO locale-gen >/dev/null
fi

# Some machines run 64-bit user code only: there the kernel refuses the 32-bit
# Linux half of Wine ("Exec format error"). qemu's user-mode i386 emulator,
# registered for 32-bit x86 ELF files, runs it instead. It has to be qemu 8.1
# or later: older ones ignore MAP_FIXED_NOREPLACE, and Wine then spends close
# to a minute of processor time probing the address space at each start.
# Debian 12 has a newer qemu in its backports suite, added here from the
# system's own source list.
if ! /lib/ld-linux.so.2 --version >/dev/null 2>&1; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO=sudo
  qemu_ok() {
    local v
    v=$(dpkg-query -W -f='${Version}' qemu-user-static 2>/dev/null) || return 1
    dpkg --compare-versions "$v" ge 1:8.1
  }
  if ! qemu_ok; then
    BACKPORTS=/etc/apt/sources.list.d/tarvesk-backports.sources
    if [ ! -f "$BACKPORTS" ] && [ -f /etc/apt/sources.list.d/debian.sources ]; then
      # The first stanza of the system's list (the main archive), for the backports suite.
      awk 'BEGIN { RS = ""; ORS = "\n\n" } NR == 1' /etc/apt/sources.list.d/debian.sources |
        sed 's/^Suites:.*/Suites: bookworm-backports/' | $SUDO tee "$BACKPORTS" >/dev/null
    elif [ ! -f "$BACKPORTS" ] && [ -f /etc/apt/sources.list ]; then
      grep -m1 '^deb .* bookworm main' /etc/apt/sources.list | sed 's/ bookworm / bookworm-backports /' |
        $SUDO tee /etc/apt/sources.list.d/tarvesk-backports.list >/dev/null
    fi
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends \
      -t bookworm-backports qemu-user-static >/dev/null
  fi
  BINFMT=/proc/sys/fs/binfmt_misc
  [ -e "$BINFMT/register" ] || $SUDO mount -t binfmt_misc binfmt_misc "$BINFMT"
  if [ ! -e "$BINFMT/qemu-i386" ]; then
    # ELF, 32-bit, little-endian, executable or shared object, machine 386.
    echo ':qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/usr/bin/qemu-i386-static:F' |
      $SUDO tee "$BINFMT/register" >/dev/null
  fi
  /lib/ld-linux.so.2 --version >/dev/null 2>&1 || { echo "install-deps: this machine cannot run 32-bit programs" >&2; exit 1; }
fi
