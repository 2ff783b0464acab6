# A scratch directory for one benchmark run, removed when the script ends,
# in an environment without the caller's drive map, so that only the drives
# a benchmark maps itself are seen by the programs it times.
# new_scratch NAME: sets the variable NAME to the new directory.
new_scratch() {
  local dir v
  dir=$(mktemp -d)
  printf -v "$1" '%s' "$dir"
  trap "rm -rf '$dir'" EXIT
  for v in $(env | sed -n 's/^\(QUARLO_DRIVE_[A-Z]\)=.*/\1/p'); do unset "$v"; done
}
