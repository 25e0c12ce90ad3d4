# shellcheck shell=bash
# Reading a benchmark's printout in its smoke checks (sourced). The caller
# sets `out` (the printout), `smoke` (its own name, for messages) and
# `label_width` (how many columns the labels fill).

status=0
fail() {
  echo "$smoke: $*" >&2
  status=1
}
# The value after a line's label.
field() {
  local label line
  label="$(printf "%-${label_width}s " "$1")"
  while IFS= read -r line; do
    [[ ${line:0:label_width+1} != "$label" ]] || printf '%s\n' "${line:label_width+1}"
  done <<<"$out"
}
number='^[0-9]+(\.[0-9]+)?$'
