#!/usr/bin/env bash
# The bash completion of k58ta against what `k58ta --help` lists: every
# command is completed, and nothing else in its place; every option of a
# command after it (the command's other options given), every other option
# before any command; the values of --port and --speed; settings files,
# firmware files and the devices under /dev/serial/by-id.
# Usage: check-completion.sh K58TA COMPLETION
k58ta=$1 completion=$2
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/files/sub" "$work/by-id"
touch "$work/files/"{a.json,B.JSON,K58V160.BIN,fw.bin,notes.txt}
touch "$work/by-id/usb-FTDI_FT232R_USB_UART_A600-if00-port0" "$work/by-id/usb-Prolific_0001-if00-port0"

# Outside a completion, compopt has nothing to set.
compopt() { :; }
_k58ta_by_id=$work/by-id
# shellcheck source=/dev/null
source "$completion" || { echo "FAIL: $completion does not load" >&2; exit 1; }
[[ $(complete -p k58ta 2>/dev/null) == *"-F _k58ta"* ]] || fail "nothing completes k58ta"

# What bash offers at the end of the words, one a line, sorted.
offered() {
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE="$*"
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  (cd "$work/files" && _k58ta k58ta "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}" &&
    printf '%s\n' "${COMPREPLY[@]}") | sort -u
}
expect_offered() {  # WORD "WORDS ..." : WORD is among the completions of WORDS
  local want=$1
  shift
  offered "$@" | grep -qxF -- "$want" || fail "'$*<TAB>' does not offer $want (offers: $(offered "$@" | tr '\n' ' '))"
}
expect_exactly() {  # "EXPECTED ..." WORDS ...
  local want
  want=$(tr ' ' '\n' <<<"$1" | grep . | sort -u)
  shift
  [[ $(offered "$@") == "$want" ]] || fail "'$*<TAB>' offers $(offered "$@" | tr '\n' ' '), not $(tr '\n' ' ' <<<"$want")"
}

help=$(LANG=C LC_ALL=C "$k58ta" --help) || { echo "FAIL: $k58ta --help" >&2; exit 1; }
# "COMMAND FILE?" per command, then "COMMAND OPTION" for every option its
# lines name.
blocks=$(awk '/^commands:/ { inside = 1; next } /^options:/ { inside = 0 }
  inside && /^  [a-z]/ { command = $1; print command, ($2 == "FILE" ? "FILE" : "-") }
  inside && command { line = $0
    while (match(line, /--[a-z][a-z0-9-]*/)) {
      print command, substr(line, RSTART, RLENGTH); line = substr(line, RSTART + RLENGTH) } }' <<<"$help")
commands=$(awk '$2 == "FILE" || $2 == "-" { print $1 }' <<<"$blocks" | sort -u)
[[ $(wc -l <<<"$commands") -ge 10 ]] || fail "--help lists only these commands: $commands"
# The long options the options section defines; -h is --help.
defined=$(sed -n '/^options:/,/^$/p' <<<"$help" | sed -nE 's/^  (-[a-z], )?(--[a-z][a-z0-9-]*).*/\2/p')
[[ -n $defined ]] || fail "--help defines no options"

# Every command, and nothing but the commands, where the command goes; so
# too after "--".
expect_exactly "$commands" k58ta ""
expect_exactly "$commands" k58ta --port 2 ""
expect_exactly "$commands" k58ta -- ""
expect_exactly "$commands" k58ta --json --speed=9600 ""
# As bash splits the words at "=" and ":".
expect_exactly "$commands" k58ta --port = 2 ""
expect_exactly "$commands" k58ta --device rfc2217 : //cabinet-3 : 7000 ""

# Each command's options after it, with its other options already given.
while read -r command option; do
  [[ $option == --* ]] || continue
  words=(k58ta "$command")
  grep -qxF "$command FILE" <<<"$blocks" && words+=(a.json)
  for other in $(awk -v c="$command" '$1 == c && $2 ~ /^--/ { print $2 }' <<<"$blocks" | sort -u); do
    [[ $other == "$option" ]] || words+=("$other")
  done
  expect_offered "$option" "${words[@]}" -
done < <(sort -u <<<"$blocks")
# The options of no command before any command.
for option in $defined; do
  grep -qE " $option\$" <<<"$blocks" || expect_offered "$option" k58ta -
done
# A --yes that would confirm nothing is not offered.
offered k58ta charges - | grep -qxF -- --yes && fail "'k58ta charges -<TAB>' offers --yes without --clear"

# The values --help gives.
expect_exactly "1 2 3 4 5 6 7 8 9" k58ta --port ""
expect_exactly "1 2 3 4 5 6 7 8 9" k58ta --port = ""
speeds=$(grep -E '^  --speed ' <<<"$help" | grep -oE '\b[0-9]{4,6}\b')
[[ -n $speeds ]] || fail "--help names no speed for --speed"
expect_exactly "$speeds" k58ta info --speed ""

# Files of the command's kind, and the folders to look in.
for command in backup restore apply diff; do
  expect_exactly "a.json B.JSON sub" k58ta "$command" ""
done
expect_exactly "K58V160.BIN fw.bin sub" k58ta --device /dev/ttyUSB0 update ""
expect_exactly "a.json B.JSON K58V160.BIN fw.bin notes.txt sub" k58ta --trace ""
# The devices by their stable names.
expect_exactly "$(ls -d "$work"/by-id/*)" k58ta --device ""
expect_exactly "$work/by-id/usb-Prolific_0001-if00-port0" k58ta show --device "$work/by-id/usb-P"

if ((failures)); then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "completion checked: $(wc -l <<<"$commands") commands, $(sort -u <<<"$blocks" | grep -c ' --') command options, $(wc -w <<<"$defined") options"
