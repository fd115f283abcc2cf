#!/usr/bin/env bash
# What a new engineer reads the tool's folders by holds in its code too:
#   - each folder's code is in the namespace of the folder's name
#     (sensorctl/mqtt/ in cfg::mqtt), so a name says where it lives;
#   - each source implements the header of its own name and includes it
#     first, so a header is compiled alone at least once;
#   - no file over 300 lines and no function over 40, so that each says one
#     thing (functions as universal-ctags sees them).
# Usage: check-names.sh SRC_DIR
set -euo pipefail
src=$1
tool=$src/sensorctl
failed=0

bad=""
for dir in "$tool"/*/; do
  folder=$(basename "$dir")
  while IFS= read -r hit; do
    # (cfg alone is the platform's, port/, for a forward declaration)
    [[ "$hit" =~ namespace\ cfg(::$folder(::[A-Za-z_]+)*)?\ \{ ]] || bad+="$hit"$'\n'
  done < <(grep -rnE '^\s*namespace cfg(::[A-Za-z_:]+)? \{' "$dir" || true)
done
if [ -n "$bad" ]; then
  echo "a folder's code is in the namespace of its name (sensorctl/FOLDER/ in cfg::FOLDER), but:"
  printf '%s' "$bad"
  failed=1
else
  echo "ok: each folder of sensorctl/ is in the namespace of its name"
fi

bad=""
while IFS= read -r source; do
  header=${source%.cpp}.h
  own="sensorctl/${header#"$tool"/}"
  if [ ! -f "$header" ]; then
    bad+="$source: no header of its name ($own)"$'\n'
  else
    first=$(grep -m1 -E '^\s*#\s*include' "$source" || true)
    [[ "$first" == *"\"$own\""* ]] || bad+="$source: its first include is not \"$own\" but: $first"$'\n'
  fi
done < <(find "$tool" -mindepth 2 -name '*.cpp' | sort)
if [ -n "$bad" ]; then
  echo "each source of sensorctl/ implements the header of its name and includes it first, but:"
  printf '%s' "$bad"
  failed=1
else
  echo "ok: each source of sensorctl/ includes the header of its name first"
fi

bad=$(find "$tool" \( -name '*.cpp' -o -name '*.h' \) -exec wc -l {} + | awk '$2 != "total" && $1 > 300' || true)
if [ -n "$bad" ]; then
  echo "no file of sensorctl/ is over 300 lines, but:"
  echo "$bad"
  failed=1
else
  echo "ok: no file of sensorctl/ is over 300 lines"
fi

command -v ctags >/dev/null || { echo "ctags (universal-ctags) is not installed: tools/install-deps.sh tool"; exit 1; }
bad=$(ctags -R --languages=C++ --fields=+ne --kinds-C++=f -x --_xformat='%F|%n|%e|%N' "$tool" |
      awk -F'|' '{ if ($3 - $2 + 1 > 40) print $1 ":" $2 ": " $4 " is " $3 - $2 + 1 " lines" }' || true)
if [ -n "$bad" ]; then
  echo "no function of sensorctl/ is over 40 lines, but:"
  echo "$bad"
  failed=1
else
  echo "ok: no function of sensorctl/ is over 40 lines"
fi
exit $failed
