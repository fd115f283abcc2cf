# Sourced: one way to set up and boot a 32-bit Wine prefix for the test
# runner (tools/wine-env.sh) and the run command (tools/run.sh).
#
#   wine_prefix_use DIR         exports WINEPREFIX=DIR and the Wine settings
#   wine_prefix_copy FROM DIR
#       makes DIR a copy of the stopped prefix FROM whose system folder
#       (drive_c/windows, about 580 MB of Wine's DLLs, which nothing writes
#       once the prefix is made) shares FROM's files through hard links;
#       the registry and the rest are DIR's own.
#   wine_prefix_from_template DIR
#       makes DIR such a copy of the stopped template prefix that
#       tools/wine-ctest.sh names in WINE_TEMPLATE_PREFIX, when it does, so
#       that booting DIR need not create a prefix (about 5 s); without one
#       wine_prefix_boot creates it as usual.
#   wine_prefix_boot virtual|plain
#       creates the prefix if it has none, sets its desktop, starts a Wine
#       server that stays up (wineserver -p) and boots the prefix in it, and
#       removes every COM port link. virtual: a Wine virtual desktop, which
#       draws frames and caption buttons without a window manager (Xvfb);
#       plain: windows of their own on a real display.
#       WINE_PREFIX_BOOT_LOG, when set, takes what the processes of the boot
#       write to standard error, the services' among them (with a WINEDEBUG
#       channel such as trace+eventlog: what they report to the Event Log).

wine_prefix_use() {
  export WINEPREFIX=$1
  export WINEARCH=win32
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="  # no Mono or Gecko prompts on the first boot
}

wine_prefix_copy() {
  local from=$1 dir=$2
  mkdir -p "$dir"
  tar -C "$from" --exclude=./drive_c/windows -cf - . | tar -C "$dir" -xf -
  # Hard links need one file system; across two the folder is copied.
  cp -al "$from/drive_c/windows" "$dir/drive_c/" 2>/dev/null ||
    { rm -rf "$dir/drive_c/windows" && cp -a "$from/drive_c/windows" "$dir/drive_c/"; }
}

wine_prefix_from_template() {
  if [ -n "${WINE_TEMPLATE_PREFIX:-}" ] && [ -f "$WINE_TEMPLATE_PREFIX/system.reg" ] && [ ! -e "$1" ]; then
    wine_prefix_copy "$WINE_TEMPLATE_PREFIX" "$1"
  fi
}

# How many COM ports Wine's serial driver links by itself at each boot: one
# per host device it finds (/dev/ttyS0, ttyS1, ... while they exist, then
# ttyUSB and ttyACM alike), as com1, com2, ... in that order.
wine_prefix_host_ports() {
  local base i count=0
  for base in /dev/ttyS /dev/ttyUSB /dev/ttyACM; do
    i=0
    while [ -e "$base$i" ]; do i=$((i + 1)); done
    count=$((count + i))
  done
  echo $((count < 256 ? count : 256))
}

wine_prefix_boot() {
  local desktop=$1 ports
  # A server left running from an earlier run would never let "wineserver -w" return.
  wineserver -k >/dev/null 2>&1 || true
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    wineboot -i </dev/null >/dev/null 2>&1 || true
  fi
  # The desktop must be set before the server that the programs share boots
  # the prefix, or every program starts (and waits for) a desktop of its own.
  if [ "$desktop" = virtual ]; then
    wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f </dev/null >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 800x600 /f </dev/null >/dev/null 2>&1
  else
    wine reg delete 'HKCU\Software\Wine\Explorer' /v Desktop /f </dev/null >/dev/null 2>&1 || true
  fi
  wineserver -w
  # None left from before, so that a link after the boot is the driver's own.
  rm -f "$WINEPREFIX"/dosdevices/com*
  # Started before any program, with no pipe of ours: Wine's helper
  # processes would otherwise inherit the first program's output.
  wineserver -p </dev/null >/dev/null 2>&1
  wineboot </dev/null >/dev/null 2>>"${WINE_PREFIX_BOOT_LOG:-/dev/null}" || true
  # Only the ports we link. Wine's serial driver links com1 to /dev/ttyS0 and
  # so on while the prefix boots, at times after wineboot has returned: a
  # link removed before it is done comes back. Its last link shows that it is.
  ports=$(wine_prefix_host_ports)
  if [ "$ports" -gt 0 ]; then
    for _ in $(seq 300); do
      [ -L "$WINEPREFIX/dosdevices/com$ports" ] && break
      sleep 0.1
    done
  fi
  rm -f "$WINEPREFIX"/dosdevices/com*
}
