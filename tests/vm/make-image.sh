#!/usr/bin/env bash
# Makes the test machine's system once per build folder: a Debian 12 minbase
# with udev and kmod, the distribution's kernel and only the modules the tests
# use, packed as one initramfs that the kernel unpacks as its root. The
# unpacked tree is removed again; what stays is the kernel and the archive
# (about 70 MB), so a machine with little disk left can still run the tests.
#
#   tests/vm/make-image.sh OUTDIR [PROGRAM ...]   # OUTDIR/vmlinuz, OUTDIR/root.cpio
#
# The system carries the Debian packages of the libraries the PROGRAMs link
# (as ldd finds them here), so that they run in the guest from the build
# folder; a program that links another library makes the system anew.
set -euo pipefail
out=${1:?usage: make-image.sh OUTDIR [PROGRAM ...]}
shift
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"
out=$(cd "$out" && pwd)

# The packages that hold the programs' libraries, one a line, sorted.
runtime=$(for program in "$@"; do ldd "$program"; done |
  awk '$2 == "=>" && $3 ~ /^\// {print $3} $1 ~ /^\// {print $1}' | sort -u |
  while read -r library; do
    dpkg -S "$(readlink -f "$library")" 2>/dev/null || dpkg -S "$library" 2>/dev/null || true
  done | sed 's/:.*//; s/,.*//' | sort -u)
if [ -f "$out/root.cpio" ] && [ -f "$out/vmlinuz" ] &&
   [ "$(cat "$out/packages" 2>/dev/null)" = "$runtime" ]; then
  exit 0
fi
rm -f "$out/root.cpio" "$out/packages"
tree="$out/tree"
work="$out/work"
rm -rf "$tree" "$work"
mkdir -p "$work"
trap 'rm -rf "$tree" "$work"' EXIT

# The mirror apt already uses: on CI the only one reachable.
mirror=$(awk '/^URIs:/{print $2; exit}' /etc/apt/sources.list.d/debian.sources 2>/dev/null || true)
[ -n "$mirror" ] || mirror=$(awk '/^deb /{print $2; exit}' /etc/apt/sources.list 2>/dev/null || true)
[ -n "$mirror" ] || mirror=http://deb.debian.org/debian

include=udev,kmod
for package in $runtime; do include+=",${package%%:*}"; done
debootstrap --variant=minbase --include="$include" bookworm "$tree" "$mirror" \
  >"$work/debootstrap.log" 2>&1 || { tail -20 "$work/debootstrap.log" >&2; exit 1; }

# The kernel the host's apt would install, unpacked only: no initramfs-tools
# run, since the root is the archive itself.
kernel=$(apt-cache depends linux-image-amd64 2>/dev/null | awk '/Depends: linux-image-/{print $2; exit}')
if [ -z "$kernel" ]; then
  apt-get update -qq
  kernel=$(apt-cache depends linux-image-amd64 | awk '/Depends: linux-image-/{print $2; exit}')
fi
chmod 0777 "$work"  # apt fetches as its own user
(cd "$work" && apt-get download -qq "$kernel")
# Beside the tree: its /lib is a link into /usr, which unpacking over it would replace.
dpkg-deb -x "$work"/linux-image-*.deb "$work/kernel"
version=${kernel#linux-image-}
mkdir -p "$tree/usr/lib/modules"
mv "$work/kernel/lib/modules/$version" "$tree/usr/lib/modules/"
mv "$work/kernel/boot/vmlinuz-$version" "$out/vmlinuz.new"

# Only the modules the machine loads, with what they depend on.
keep="$work/keep"
: >"$keep"
chroot "$tree" /usr/sbin/depmod "$version"
for m in 9pnet_virtio 9p virtio_pci xhci_pci usbserial ftdi_sio; do
  chroot "$tree" /usr/sbin/modprobe -S "$version" --show-depends "$m" | awk '{print $2}' >>"$keep"
done
find "$tree/lib/modules/$version/kernel" -name '*.ko*' | while read -r ko; do
  grep -qxF "${ko#"$tree"}" "$keep" || rm -f "$ko"
done
find "$tree/lib/modules/$version/kernel" -depth -type d -empty -delete
chroot "$tree" /usr/sbin/depmod "$version"

# What nobody reads in there.
rm -rf "$tree"/usr/share/{doc,man,info,locale,i18n,common-licenses,zoneinfo} \
       "$tree"/var/cache/apt/* "$tree"/var/lib/apt/lists/* "$tree"/usr/lib/firmware \
       "$tree"/usr/share/bash-completion "$tree"/usr/lib/udev/hwdb.bin "$tree"/usr/lib/udev/hwdb.d \
       "$tree"/var/cache/debconf/*-old "$tree"/usr/bin/perl* "$tree"/usr/lib/x86_64-linux-gnu/perl-base
install -m 0755 "$here/guest-init.sh" "$tree/init"
mkdir -p "$tree/x"

(cd "$tree" && find . -print0 | cpio --null -o -H newc --quiet) >"$out/root.cpio.new"
mv "$out/vmlinuz.new" "$out/vmlinuz"
mv "$out/root.cpio.new" "$out/root.cpio"
printf '%s\n' "$runtime" >"$out/packages"
