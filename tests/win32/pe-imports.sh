# Sourced: what every shipped executable must be. check_pe_imports EXE
# SUBSYSTEM "DLL ..." checks a 32-bit executable of that subsystem ("GUI" or
# "CUI") importing only the named DLLs, prints each import, and leaves the
# objdump listing in $dump for further checks.
fail() { echo "$*" >&2; exit 1; }

check_pe_imports() {
  local exe=$1 subsystem=$2 allowed=$3 dll name
  dump=$(i686-w64-mingw32-objdump -p "$exe")
  grep -q "^Magic.*(PE32)" <<<"$dump" || fail "not a 32-bit executable"
  grep -q "^Subsystem.*(Windows $subsystem)" <<<"$dump" || fail "not a Windows $subsystem executable"
  while read -r dll; do
    name=$(tr '[:upper:]' '[:lower:]' <<<"${dll%.*}")
    grep -qw "$name" <<<"$allowed" || fail "imports $dll, which is not one of: $allowed"
    echo "imports $dll"
  done < <(sed -n 's/^\s*DLL Name: //p' <<<"$dump")
}
