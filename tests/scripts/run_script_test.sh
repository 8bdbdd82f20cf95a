#!/usr/bin/env bash
# scripts/run.sh, run without installing or building anything.
#   no-display SOURCE_DIR: the checkout's own run.sh with DISPLAY unset or
#     empty ends at once with one line on standard error; the commands its
#     install and build steps call (dpkg-query, apt-get, sudo, cmake) are
#     shadowed on the PATH and must not run.
#   relative-paths SOURCE_DIR: a copy of run.sh in a scratch checkout whose
#     install and build steps do nothing and whose build/volmesh notes its
#     arguments and writes its -out file, run from another directory: the
#     values of -in and -out are taken from there, nothing else changes.
set -euo pipefail
what=$1
source_dir=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# An executable script at $1 with the body $2.
stub() {
  printf '#!/usr/bin/env bash\n%s\n' "$2" >"$1"
  chmod +x "$1"
}

no_display() {
  mkdir -p "$scratch/bin"
  for tool in dpkg-query apt-get sudo cmake; do
    stub "$scratch/bin/$tool" "echo $tool >>'$scratch/ran'; exit 1"
  done
  for display in unset empty; do
    local env_display=(-u DISPLAY)
    [ "$display" = empty ] && env_display=(DISPLAY=)
    local status=0
    env "${env_display[@]}" PATH="$scratch/bin:$PATH" timeout 30 \
      "$source_dir/scripts/run.sh" -in dir -out file.vms >"$scratch/out" 2>"$scratch/err" || status=$?
    [ "$status" -ne 0 ] || fail "DISPLAY $display: exit status 0"
    [ "$status" -ne 124 ] || fail "DISPLAY $display: still running after 30 s"
    [ ! -e "$scratch/ran" ] || fail "DISPLAY $display: ran $(tr '\n' ' ' <"$scratch/ran")"
    [ ! -s "$scratch/out" ] || fail "DISPLAY $display: standard output: $(cat "$scratch/out")"
    [ "$(wc -l <"$scratch/err")" -eq 1 ] || fail "DISPLAY $display: not one line: $(cat "$scratch/err")"
    for word in DISPLAY "ssh -X" xvfb-run; do
      grep -qF -- "$word" "$scratch/err" || fail "DISPLAY $display: no \"$word\" in: $(cat "$scratch/err")"
    done
  done
}

relative_paths() {
  local checkout=$scratch/checkout caller=$scratch/caller
  mkdir -p "$checkout/scripts" "$checkout/build" "$caller/rel"
  cp "$source_dir/scripts/run.sh" "$checkout/scripts/"
  stub "$checkout/scripts/install-deps.sh" "exit 0"
  stub "$checkout/scripts/build.sh" "exit 0"
  # shellcheck disable=SC2016 # the stub's own code, expanded when it runs
  stub "$checkout/build/volmesh" 'printf "%s\n" "$@" >"$(dirname "$0")/args"
while [ $# -gt 1 ]; do
  if [ "$1" = -out ]; then : >"$2"; fi
  shift
done'
  # Arguments as given | as volmesh must get them ("@" stands for the caller's directory).
  local cases=(
    "-in rel/dir -out rel/file.vms|-in @/rel/dir -out @/rel/file.vms"
    "-in /abs/dir -out /tmp/abs.vms|-in /abs/dir -out /tmp/abs.vms"
    "-e 2 -in rel/dir -l rel -v 1|-e 2 -in @/rel/dir -l rel -v 1"
    "-out rel/new.vms -in ../up|-out @/rel/new.vms -in @/../up"
    "-r 0 -in|-r 0 -in"
  )
  for c in "${cases[@]}"; do
    local given expected
    read -ra given <<<"${c%|*}"
    read -ra expected <<<"${c#*|}"
    rm -f "$checkout/build/args"
    (cd "$caller" && DISPLAY=:9 "$checkout/scripts/run.sh" "${given[@]}") || fail "${given[*]}: run.sh failed"
    printf '%s\n' "${expected[@]//@/$caller}" >"$scratch/expected"
    diff "$scratch/expected" "$checkout/build/args" >&2 || fail "${given[*]}: other arguments than expected"
  done
  [ -e "$caller/rel/file.vms" ] || fail "no series file in the caller's rel/"
  [ ! -e "$checkout/rel/file.vms" ] || fail "the series file went to the checkout"
}

case "$what" in
  no-display) no_display ;;
  relative-paths) relative_paths ;;
  *) fail "unknown case $what" ;;
esac
