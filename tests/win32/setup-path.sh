#!/usr/bin/env bash
# The setup program and PATH, in a Wine prefix of its own whose every-user
# and this-user PATHs are about 4,000 characters long (beyond the 1,024 of
# an NSIS string): an install with /PATH=all, an update that chooses
# /PATH=user, an update that chooses nothing, a second install into another
# folder (refused), and the uninstall. Each time both PATHs are the user's
# own, byte for byte and of the same registry type, with sensorctl's folder
# on the one chosen and on no other; after the uninstall nothing of it is left.
# Usage: setup-path.sh CPACK CPACK_CONFIG
set -uo pipefail
cpack=$1 cpack_config=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
cleanup() {
  wineserver -k >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
ok() { echo "ok: $*"; }
# shellcheck source=tests/win32/wine-script-lib.sh
source "$here/wine-script-lib.sh"

pack_setup "$cpack" "$cpack_config"

# shellcheck source=tools/wine-prefix.sh
source "$here/../../tools/wine-prefix.sh"
wine_prefix_from_template "$work/prefix"
wine_prefix_use "$work/prefix"
wine_prefix_boot plain
drive=$WINEPREFIX/drive_c
cp "$setup" "$drive/setup.exe"
machine_key='HKLM\System\CurrentControlSet\Control\Session Manager\Environment'
user_key='HKCU\Environment'

# stored KEY: "TYPE VALUE" of the key's Path, nothing when it has none.
stored() {
  wine reg query "$1" /v Path </dev/null 2>/dev/null | tr -d '\r' |
    sed -n 's/^    Path    \(REG_[A-Z_]*\)    /\1 /p'
}
# Folders enough for about 4,000 characters, the prefix's own first.
long_path() {
  local path=$1 i=0
  while [ ${#path} -lt 4000 ]; do path+=";C:\\Tools\\$2 folder $i\\bin"; i=$((i + 1)); done
  printf '%s' "$path"
}
machine_path=$(long_path "$(stored "$machine_key" | cut -d' ' -f2-)" machine)
user_path=$(long_path '%USERPROFILE%\bin' user)
wine reg add "$machine_key" /v Path /t REG_EXPAND_SZ /d "$machine_path" /f </dev/null >/dev/null 2>&1 || fail "reg add"
wine reg add "$user_key" /v Path /t REG_SZ /d "$user_path" /f </dev/null >/dev/null 2>&1 || fail "reg add"
[ "$(stored "$machine_key")" = "REG_EXPAND_SZ $machine_path" ] || fail "the long PATH was not set: $(stored "$machine_key")"
[ "$(stored "$user_key")" = "REG_SZ $user_path" ] || fail "the long user PATH was not set"
ok "PATHs of ${#machine_path} (every user's) and ${#user_path} characters (this user's)"

# paths MACHINE USER: both PATHs are these, of their own types.
paths() {
  [ "$(stored "$machine_key")" = "REG_EXPAND_SZ $1" ] || fail "every user's PATH: $(stored "$machine_key" | tail -c 200)"
  [ "$(stored "$user_key")" = "REG_SZ $2" ] || fail "this user's PATH: $(stored "$user_key" | tail -c 200)"
}
setup_run() {
  local wanted=$1 code=0
  shift
  wine 'C:\setup.exe' /S "$@" </dev/null >"$work/setup.log" 2>&1 || code=$?
  [ "$code" = "$wanted" ] || fail "setup /S $*: exit code $code, expected $wanted ($(cat "$work/setup.log"))"
}
bin='C:\Apps\One\bin'

setup_run 0 /PATH=all '/D=C:\Apps\One'
paths "$machine_path;$bin" "$user_path"
ok "/PATH=all: $bin at the end of every user's PATH, nothing else changed"

setup_run 0 /PATH=user '/D=C:\Apps\One'
paths "$machine_path" "$user_path;$bin"
ok "an update with /PATH=user: off every user's PATH, on this user's"

setup_run 0 '/D=C:\Apps\One'
paths "$machine_path" "$user_path;$bin"
ok "an update with no /PATH: the choice kept, not added twice"

setup_run 2 /PATH=all '/D=C:\Apps\Two'
[ ! -e "$drive/Apps/Two/bin/sensorctl.exe" ] || fail "installed into a second folder"
paths "$machine_path" "$user_path;$bin"
ok "a second folder while One is installed: refused (exit code 2), nothing changed"

wine 'C:\Apps\One\Uninstall.exe' /S </dev/null >"$work/uninstall.log" 2>&1 ||
  fail "uninstall /S: exit code $? ($(cat "$work/uninstall.log"))"
until_true 60 test ! -e "$drive/Apps/One/Uninstall.exe" || fail "the uninstaller did not finish"
until_true 10 test ! -e "$drive/Apps/One" || fail "left in the folder: $(cd "$drive/Apps/One" && find .)"
paths "$machine_path" "$user_path"
ok "uninstall: both PATHs as they were, byte for byte"

setup_run 0 /PATH=none '/D=C:\Apps\Two'
paths "$machine_path" "$user_path"
wine 'C:\Apps\Two\Uninstall.exe' /S </dev/null >"$work/uninstall.log" 2>&1 || fail "uninstall /S: exit code $?"
until_true 60 test ! -e "$drive/Apps/Two/Uninstall.exe" || fail "the uninstaller did not finish"
paths "$machine_path" "$user_path"
ok "then into another folder with /PATH=none, and uninstalled: neither PATH touched"
