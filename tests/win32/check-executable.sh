#!/usr/bin/env bash
# The program as shipped: a 32-bit GUI executable that imports only system
# DLLs, carrying the manifest (type 24) and icon group 1 (type 14) with its
# three images (type 3) in language 1033.
set -euo pipefail
exe=$1
# shellcheck source=tests/win32/pe-imports.sh
source "$(dirname "$0")/pe-imports.sh"
check_pe_imports "$exe" GUI \
  "advapi32 comctl32 comdlg32 gdi32 kernel32 msvcrt ole32 oleaut32 shell32 shlwapi user32 uxtheme winmm"

# The resource tree: type entries, then for each its names, then languages.
resources=$(sed -n '/The .rsrc Resource Directory section/,/^$/p' <<<"$dump")
count_names() {  # entries under one type
  awk -v type="$1," '
    /^[0-9a-f]+   Entry: ID:/ { current = ($4 == type) }
    /^[0-9a-f]+     Entry: ID:/ && current { n++ }
    END { print n + 0 }' <<<"$resources"
}
for type in 0x000003 0x00000e 0x000018; do
  [ "$(count_names $type)" -gt 0 ] || fail "no resource of type $type"
done
[ "$(count_names 0x000003)" -eq 3 ] || fail "icon images: $(count_names 0x000003), not 3"
[ "$(count_names 0x00000e)" -eq 1 ] || fail "icon groups: $(count_names 0x00000e), not 1"
[ "$(count_names 0x000018)" -eq 1 ] || fail "manifests: $(count_names 0x000018), not 1"
languages=$(awk '/^[0-9a-f]+       Entry: ID:/ { print $4 }' <<<"$resources" | tr -d , | sort -u)
[ "$languages" = "0x000409" ] || fail "resource languages: $languages"
echo "resources: 3 icon images, icon group 1, manifest 1, all in language 1033"
