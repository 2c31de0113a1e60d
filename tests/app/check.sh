# The checks of the command tests, sourced by them: each check says "ok" or what differed, and
# counts its failures in $failures.
failures=0

check() {  # check DESCRIPTION EXPECTED ACTUAL
  if [[ $2 == "$3" ]]; then
    echo "ok: $1"
  else
    echo "FAILED: $1"$'\n'"  expected: $2"$'\n'"  actual:   $3"
    failures=$((failures + 1))
  fi
}
