#!/bin/sh
# PID 1 of the test machine: mounts the build folder (read-only, at the path
# it has on the host) and the exchange folder, starts udev so that the serial
# devices get their names and links, runs the host's job and powers off.
export PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8
mount -t proc proc /proc
mount -t sysfs sys /sys
mount -t devtmpfs dev /dev
mkdir -p /dev/pts /run /tmp
mount -t devpts devpts /dev/pts
mount -t tmpfs run /run
mount -t tmpfs tmp /tmp
build=$(sed -n 's/.*k58.build=\([^ ]*\).*/\1/p' /proc/cmdline)
modprobe virtio_pci
modprobe 9pnet_virtio
modprobe 9p
mount -t 9p -o trans=virtio,version=9p2000.L,msize=262144 xchg /x
mkdir -p "$build"
mount -t 9p -o trans=virtio,version=9p2000.L,msize=262144,ro build "$build"
/lib/systemd/systemd-udevd --daemon
udevadm trigger --action=add
udevadm settle --timeout=30
echo ready >/x/ready
K58_BUILD=$build sh /x/job.sh >/x/out 2>/x/err
echo $? >/x/status.new
mv /x/status.new /x/status
sync
echo o >/proc/sysrq-trigger
sleep 10
