#!/usr/bin/env bash
# Every option a program's --help names, in each language it speaks, is in
# its manual page.
# Usage: check-manual-options.sh PROGRAM MANUAL_PAGE
program=$1 page=$2
name=$(basename "$program")
options=
for lang in C ja_JP.UTF-8; do
  help=$(env LANG=$lang LC_ALL=$lang QT_QPA_PLATFORM=offscreen "$program" --help) ||
    { echo "FAIL: $name --help exits non-zero" >&2; exit 1; }
  options+=$(grep -oE -- '(^|[^A-Za-z0-9_-])-(-[a-z][a-z0-9-]*|[a-z])\b' <<<"$help" | sed 's/^[^-]*//')$'\n'
done
options=$(grep . <<<"$options" | sort -u)
[[ -n $options ]] || { echo "FAIL: $name --help names no option" >&2; exit 1; }
# The page's words without roff's escapes: \- is a dash, \fB a font.
text=$(sed -e 's/\\-/-/g' -e 's/\\f[BIRP]//g' -e 's/\\f(..//g' "$page")
missing=0
for option in $options; do
  if ! grep -qE -- "(^|[^A-Za-z0-9_-])$option([^A-Za-z0-9_-]|\$)" <<<"$text"; then
    echo "FAIL: $(basename "$page") does not name $option, which $name --help names" >&2
    missing=$((missing + 1))
  fi
done
((missing == 0)) || exit 1
echo "$(basename "$page"): all $(wc -l <<<"$options") options of $name --help"
