# Sourced: what the build makes once per machine rather than once per build
# tree (the Windows libraries, the booted tests' Debian root), kept in the
# user's cache and shared by every clone.
#
#   cache_root
#       prints the project's cache folder: $XDG_CACHE_HOME/configurator24l01,
#       ~/.cache/configurator24l01 when XDG_CACHE_HOME is not set.
#   cache_entry ENTRY BUILDER [ARG...]
#       makes the folder ENTRY ready for use. An entry is used only whole:
#       its MANIFEST, written last, holds the SHA-256 of every file in it and
#       is checked at every use. With none, or with one that a killed build
#       left or that was damaged since (a file missing or changed, no
#       MANIFEST), it runs BUILDER ARG... TEMP, which fills the new folder
#       TEMP beside ENTRY, then writes TEMP's MANIFEST and renames TEMP to
#       ENTRY in one step. A builder that fails leaves no entry. Callers of
#       one ENTRY at once (two builds, two clones) wait for each other on
#       ENTRY.lock, so that it is built once. Call it as a command of its
#       own, not under "if" or "||", where bash would not stop the builder
#       at its first failure.
#   cache_entry_ok ENTRY
#       whether ENTRY is whole (its MANIFEST present and every file as it says).

cache_root() {
  echo "${XDG_CACHE_HOME:-$HOME/.cache}/configurator24l01"
}

cache_entry_ok() {
  local entry=$1
  [ -s "$entry/MANIFEST" ] || return 1
  (cd "$entry" && sha256sum --quiet --strict -c MANIFEST >/dev/null 2>&1)
}

cache_entry() {
  local entry=$1 lock_fd temp status=0
  shift
  mkdir -p "$(dirname "$entry")"
  exec {lock_fd}>"$entry.lock"
  flock "$lock_fd"
  if cache_entry_ok "$entry"; then
    exec {lock_fd}>&-
    return 0
  fi
  if [ -e "$entry" ]; then
    echo "cache: $entry is incomplete or damaged; making it again" >&2
    rm -rf "$entry"
  fi
  # What an earlier builder left when it was killed (none runs: the lock is ours).
  rm -rf "$entry".tmp.*
  temp=$(mktemp -d "$entry.tmp.XXXXXX")
  # The builder in a subshell of its own that stops at its first failing
  # command (errexit would be off in it under "||" or "if").
  local errexit=0
  [[ $- == *e* ]] && errexit=1
  set +e
  (set -e; "$@" "$temp")
  status=$?
  [ "$errexit" = 0 ] || set -e
  local manifest=""
  if [ "$status" -eq 0 ]; then
    manifest=$(cd "$temp" && find . -type f ! -name MANIFEST -print0 | LC_ALL=C sort -z | xargs -0 -r sha256sum) ||
      status=$?
  fi
  if [ "$status" -eq 0 ] && [ -n "$manifest" ]; then
    printf '%s\n' "$manifest" >"$temp/MANIFEST"
    mv -T "$temp" "$entry"
  else
    [ "$status" -ne 0 ] || { echo "cache: the builder of $entry made no files" >&2; status=1; }
    rm -rf "$temp"
  fi
  exec {lock_fd}>&-
  return "$status"
}
