#!/usr/bin/env bash
# Builds the Debian package from an already built tree and checks that it
# holds what an installed utility needs, that lintian finds nothing wrong with
# it beyond what its override file explains, that its menu entry, software
# centre entry and manual pages are valid, and that the installed program
# finds its help from any folder.
# Usage: check-package.sh BUILD_DIR WORK_DIR PROGRAM...
set -euo pipefail
build=$1 work=$2
shift 2
programs=("$@")
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

rm -rf "$work"
mkdir -p "$work"
if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  exit 1
fi
debs=("$work"/k58ta_*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || { echo "FAIL: no single k58ta_*.deb in $work" >&2; exit 1; }
deb=${debs[0]}
echo "package: $deb"

# Every file with its mode and owner, as "MODE OWNER /PATH".
listing=$(dpkg-deb --contents "$deb" | awk '{ sub(/^\./, "", $6); print $1, $2, $6 }')
expect_file() {  # PATH MODE
  grep -qxF -- "$2 root/root $1" <<<"$listing" || fail "$1 missing, or not $2 root/root"
}
for program in "${programs[@]}"; do
  expect_file "/usr/bin/$program" -rwxr-xr-x
  expect_file "/usr/share/man/man1/$program.1.gz" -rw-r--r--
done
for file in /usr/share/k58ta/K58TA.Hlp /usr/share/applications/k58ta-setup.desktop \
  /usr/share/icons/hicolor/scalable/apps/k58ta-setup.svg \
  /usr/share/fontconfig/conf.avail/60-k58ta-fonts.conf /usr/share/doc/k58ta/copyright \
  /usr/share/doc/k58ta/changelog.Debian.gz /usr/share/lintian/overrides/k58ta \
  /usr/share/doc/k58ta/README.md /usr/share/bash-completion/completions/k58ta \
  /usr/share/metainfo/org.example.k58ta_setup.metainfo.xml \
  /usr/share/ansible/collections/ansible_collections/k58ta/adapter/galaxy.yml \
  /usr/share/ansible/collections/ansible_collections/k58ta/adapter/meta/runtime.yml \
  /usr/share/ansible/collections/ansible_collections/k58ta/adapter/plugins/modules/settings.py \
  /usr/share/ansible/collections/ansible_collections/k58ta/adapter/plugins/modules/info.py \
  /usr/share/ansible/collections/ansible_collections/k58ta/adapter/plugins/modules/firmware.py \
  /usr/share/ansible/collections/ansible_collections/k58ta/adapter/plugins/module_utils/k58ta.py \
  /usr/share/ansible/collections/ansible_collections/k58ta/adapter/plugins/doc_fragments/adapter.py; do
  expect_file "$file" -rw-r--r--
done
# A schema for every document k58ta prints, each one JSON Schema that
# names its draft and its own address.
schemas=(common error show backup diff restore apply update info charges log ports backups store
  reset updates history)
for schema in "${schemas[@]}"; do
  expect_file "/usr/share/k58ta/schema/$schema.schema.json" -rw-r--r--
done
if grep -v ' /usr/' <<<"$listing" | grep -v ' /$' | grep -q .; then
  fail "files outside /usr: $(grep -v ' /usr/' <<<"$listing" | grep -v ' /$')"
fi

depends=$(dpkg-deb --field "$deb" Depends)
echo "Depends: $depends"
for package in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libsqlite3-0 qt6-qpa-plugins \
  fonts-ipafont-gothic qt6-translations-l10n; do
  sed 's/, */\n/g' <<<"$depends" | cut -d' ' -f1 | grep -qxF "$package" ||
    fail "Depends lacks $package"
done
recommends=$(dpkg-deb --field "$deb" Recommends)
sed 's/, */\n/g' <<<"$recommends" | cut -d' ' -f1 | grep -qxF qt6-wayland ||
  fail "Recommends lacks qt6-wayland (the wayland platform the README offers)"

# Only errors and warnings fail; the informational tags are printed. A tag
# that is meant so goes into packaging/lintian-overrides with its reason.
if ! lintian --fail-on error,warning --display-info "$deb" >"$work/lintian.log" 2>&1; then
  cat "$work/lintian.log" >&2
  fail "lintian reports errors or warnings (above)"
fi
grep -E '^[A-Z]: ' "$work/lintian.log" || true

root=$work/root
dpkg-deb --extract "$deb" "$root"

# The software centre entry: valid together with the menu entry it launches,
# named after its id, and providing programs that are in the package.
appstreamcli validate-tree --no-net "$root" >"$work/appstream.log" 2>&1 || {
  cat "$work/appstream.log" >&2
  fail "appstreamcli rejects the software centre entry"
}
for metainfo in "$root"/usr/share/metainfo/*.metainfo.xml; do
  id=$(sed -n 's:.*<id>\(.*\)</id>.*:\1:p' "$metainfo")
  [[ $(basename "$metainfo") == "$id.metainfo.xml" ]] || fail "$(basename "$metainfo") has the id $id"
  release=$(sed -n 's:.*<release version="\([^"]*\)".*:\1:p' "$metainfo" | head -n 1)
  [[ $release == "$(dpkg-deb --field "$deb" Version | sed 's/-[^-]*$//')" ]] ||
    fail "$id: the newest release is $release, not the packaged version"
  for binary in $(sed -n 's:.*<binary>\(.*\)</binary>.*:\1:p' "$metainfo"); do
    [[ -x $root/usr/bin/$binary ]] || fail "$id provides $binary, not in the package"
  done
done

entry=$root/usr/share/applications/k58ta-setup.desktop
desktop-file-validate "$entry" || fail "desktop-file-validate rejects the menu entry"
exec_program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
[[ -x $root/usr/bin/$exec_program ]] || fail "the menu entry starts $exec_program, not in the package"
icon=$(sed -n 's/^Icon=//p' "$entry")
[[ -f $root/usr/share/icons/hicolor/scalable/apps/$icon.svg ]] || fail "no icon named $icon"
grep -q '^Name\[ja\]=' "$entry" || fail "the menu entry has no Japanese name"

for program in "${programs[@]}"; do
  page=$root/usr/share/man/man1/$program.1.gz
  warnings=$(zcat "$page" | groff -man -ww -z -Tutf8 2>&1) || fail "groff fails on $program.1"
  [[ -z $warnings ]] || fail "$program.1: $warnings"
  zcat "$page" | grep -q "^\.TH $(tr a-z A-Z <<<"$program") 1 " || fail "$program.1 has no .TH line"
done

# The installed program, started from an empty folder, finds its help in
# /usr/share/k58ta: the help window is among the windows it renders.
mkdir -p "$work/run"
if ! (cd "$work/run" && env -u K58TA_COM1 QT_QPA_PLATFORM=offscreen \
  "$root/usr/bin/k58ta-setup" --screenshots shots >"$work/run.log" 2>&1); then
  cat "$work/run.log" >&2
  fail "the installed k58ta-setup did not render every window"
fi
[[ -f $work/run/shots/HelpViewer.png ]] || fail "the installed k58ta-setup found no help"
"$root/usr/bin/k58ta-sim" --help | grep -q -- --link || fail "the installed k58ta-sim does not run"

# The README is the users' (how to start, connect and use it), not the
# developers' (how to build it).
readme=$root/usr/share/doc/k58ta/README.md
for topic in dialout "k58ta --device" ansible-playbook .local/state/k58ta; do
  grep -qF -- "$topic" "$readme" || fail "the installed README says nothing of $topic"
done
if grep -nE 'scripts/|build/|cmake|ctest' "$readme"; then
  fail "the installed README is about building the programs"
fi
# The installed completion completes the installed k58ta.
bash "$(dirname "$0")/check-completion.sh" "$root/usr/bin/k58ta" \
  "$root/usr/share/bash-completion/completions/k58ta" >"$work/completion.log" 2>&1 || {
  cat "$work/completion.log" >&2
  fail "the installed bash completion does not complete the installed k58ta"
}

for schema in "${schemas[@]}"; do
  python3 - "$root/usr/share/k58ta/schema/$schema.schema.json" "$schema" <<'PYTHON' ||
import json, sys
with open(sys.argv[1], encoding='utf-8') as f:
    schema = json.load(f)
assert schema['$schema'] == 'https://json-schema.org/draft/2020-12/schema', schema.get('$schema')
assert schema['$id'].endswith('/%s.schema.json' % sys.argv[2]), schema.get('$id')
PYTHON
    fail "/usr/share/k58ta/schema/$schema.schema.json is no JSON Schema of its own name"
done

# The installed collection, where ansible-playbook finds it, documents each
# module.
for module in settings info; do
  ANSIBLE_HOME=$work/ansible-home ANSIBLE_COLLECTIONS_PATH=$root/usr/share/ansible/collections \
    ANSIBLE_COLLECTIONS_SCAN_SYS_PATH=false ansible-doc "k58ta.adapter.$module" \
    >"$work/ansible-doc.log" 2>&1 || {
    cat "$work/ansible-doc.log" >&2
    fail "ansible-doc cannot render k58ta.adapter.$module as installed"
  }
done

if ((failures)); then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "package checked: lintian, ${#programs[@]} programs, help, menu entry, software centre entry, icon, manual pages, README, bash completion, JSON schemas, Ansible collection"
