# Sourced by the scripts: the Wine prefix of this checkout and its settings.
repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export WINEPREFIX=${WINEPREFIX:-$repo_root/build/wineprefix}
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export LC_ALL=zh_CN.UTF-8
wine_server=/usr/lib/wine/wineserver64
[ -x "$wine_server" ] || wine_server=wineserver

wine_start() {
  mkdir -p "$(dirname "$WINEPREFIX")"
  # A persistent server spares every test program Wine's cold start. It is
  # started first, so that creating the prefix already runs on it.
  "$wine_server" -p 2>/dev/null || true
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "wine: creating the prefix $WINEPREFIX"
    /usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1 || true
  fi
  # Bring up Wine's background services now, with their output going nowhere:
  # started by the first test program, they would inherit CTest's output pipe
  # and keep it open, and CTest would wait for them until its time-out.
  /usr/lib/wine/wine64 wineboot >/dev/null 2>&1 || true
}

wine_stop() {
  "$wine_server" -k 2>/dev/null || true
}
