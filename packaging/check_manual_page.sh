#!/usr/bin/env bash
# Checks that a program's manual page renders without a warning and says what the program's
# --help and --version say: the same options, and the same version in the page's footer.
#   check_manual_page.sh PROGRAM PAGE
set -uo pipefail
program=$1
page=$2
name=$(basename "$page")
name=${name%%.1*}  # tolvane-tlm.1 or tolvane-tlm.1.gz
export LC_ALL=C.UTF-8 MANWIDTH=80 QT_QPA_PLATFORM=offscreen
failures=0

fail() {
  echo "FAILED: $page: $1"
  failures=$((failures + 1))
}

# The option names of an option list: each line whose first word is an option gives that
# option and the ones after it ("-h, --help" gives -h and --help); arguments and the
# description are left out.
option_names() {
  sed -nE 's/^ +(-.*)$/\1/p' | while read -r -a words; do
    for word in "${words[@]}"; do
      [[ $word == -* ]] || break
      echo "${word%,}"
    done
  done | sort -u
}

warnings=$(man --warnings -l -Tutf8 "$page" 2>&1 >/dev/null)
[[ -z $warnings ]] || fail "renders with warnings:"$'\n'"$warnings"

text=$(man -l "$page" 2>/dev/null)
[[ -n $text ]] || fail "renders empty"

help=$("$program" --help) || fail "$program --help failed"
help_options=$(grep -E '^ +-' <<<"$help" | option_names)
# In the OPTIONS section, an item's tag is the first line after an empty one.
page_options=$(sed -n '/^OPTIONS$/,/^[A-Z]/p' <<<"$text" |
  awk '(previous == "" || previous == "OPTIONS") && /^       -/ { print } { previous = $0 }' |
  option_names)
[[ -n $help_options ]] || fail "no options found in $program --help"
if [[ $help_options != "$page_options" ]]; then
  fail "the options differ from --help (< --help, > manual page):"$'\n'"$(
    diff <(echo "$help_options") <(echo "$page_options"))"
fi

version=$("$program" --version | awk '{ print $NF }')
footer=$(grep -v '^$' <<<"$text" | tail -n 1)
[[ $footer == "$name $version "* ]] || fail "the footer \"$footer\" does not name version $version"

((failures == 0)) && echo "ok: $page agrees with $program"
((failures == 0))
