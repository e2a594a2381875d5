# Sourced by the run and test scripts: a Wine prefix of the project's own and
# an X display (Xvfb, started here when none is set). Leaves WINEPREFIX,
# WINEDEBUG and DISPLAY exported; stops its Xvfb on exit.
#
# The prefix is made once per machine and user (about 12 s, or several
# minutes under an emulator) and kept in the user's cache, so fresh clones
# reuse it. Only one run at a time should use it.

export WINEPREFIX="${WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/tarvesk/wine-prefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"

# Under qemu's i386 emulator (see install-deps.sh) Wine runs several times
# slower: the end-to-end tests stretch their time limits by this factor.
if grep -qs '^enabled' /proc/sys/fs/binfmt_misc/qemu-i386; then
  export TARVESK_TIMEOUT_SCALE="${TARVESK_TIMEOUT_SCALE:-6}"
fi

if [ -z "${DISPLAY:-}" ]; then
  for n in $(seq 90 120); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || break
  done
  Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
  TARVESK_XVFB_PID=$!
  export DISPLAY=":$n"
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
fi

# A prefix whose making was cut off is made again.
if [ ! -f "$WINEPREFIX/.tarvesk-ready" ]; then
  echo "making the Wine prefix $WINEPREFIX"
  rm -rf "$WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1 </dev/null || true
  wineserver -w || true
  [ -f "$WINEPREFIX/system.reg" ] && touch "$WINEPREFIX/.tarvesk-ready"
fi
# Debian's 32-bit Wine does not find its own fonts: without Marlett the
# caption buttons draw as the letters "0 1 r". The prefix gets its own copy.
if [ ! -f "$WINEPREFIX/drive_c/windows/Fonts/marlett.ttf" ] && [ -f /usr/share/wine/fonts/marlett.ttf ]; then
  mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
  cp /usr/share/wine/fonts/marlett.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
fi
# One persistent wineserver for the whole run, stopped on exit: a server that
# shuts down while the next program starts can leave that program hanging.
# Start Wine's background services now, with their output going nowhere: a
# service started later inherits the output pipe of the program that woke it,
# and ctest would wait for that pipe to close.
wineserver -p >/dev/null 2>&1 || true
wineboot >/dev/null 2>&1 </dev/null || true
trap 'wineserver -k >/dev/null 2>&1 || true; kill ${TARVESK_XVFB_PID:-} 2>/dev/null || true' EXIT
