#!/usr/bin/env python3
"""k58ta on the kernel's own serial drivers, in a virtual machine.

ptys take every speed, have no modem lines and cannot be unplugged; a real
UART and a USB-serial converter do all three. Each case boots the test
machine (tests/vm/make-image.sh) under QEMU with an emulated 16550 (the 8250
driver, /dev/ttyS1) and an emulated FTDI converter (ftdi_sio, /dev/ttyUSB0),
each wired to a simulated adapter on a pty of this machine, runs k58ta in the
guest and checks what it said, its exit status and what the adapters heard.

    vm_cases.py CASE --build DIR --image DIR --shim LIB
    vm_cases.py bench --build DIR --image DIR --shim LIB   # read-out: ftdi_sio / pty

The emulator and the simulated adapters are started here and ended by their
process ids; nothing is sent anywhere but through the emulator's own devices.
"""
import argparse
import json
import os
import pathlib
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

USB_SERIAL = "K58VM0001"  # fixed with the hub port, so the by-id name survives a replug
BY_ID = f"/dev/serial/by-id/usb-QEMU_QEMU_USB_SERIAL_{USB_SERIAL}-if00-port0"
USB_DEVICE = f"usb-serial,chardev=s2,id=usbser,bus=xhci.0,port=1,serial={USB_SERIAL}"


def wait_for(predicate, timeout, what):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if predicate():
            return
        time.sleep(0.05)
    raise AssertionError(f"timed out after {timeout} s waiting for {what}")


def started(command, stderr_file, **options):
    """A process whose standard error goes to a file of the case's folder:
    nothing waits on a pipe no one reads, and a failure shows what it said."""
    with open(stderr_file, "wb") as stderr:
        return subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=stderr, **options)


class Sim:
    """A simulated adapter on a pty of this machine, stopped when its `with`
    block ends."""

    def __init__(self, build, work, name, *options):
        self.link = work / name
        self.lines_file = work / f"{name}.lines"
        self.noise_file = work / f"{name}.noise"
        program = build / "src/app/k58ta-sim"
        self.process = started(
            [str(program), "--link", str(self.link), "--transcript", str(self.lines_file),
             "--noise", str(self.noise_file), *options], work / f"{name}.stderr")
        try:
            wait_for(lambda: self.link.exists() or self.process.poll() is not None, 10,
                     f"{name}'s pty")
            check(self.link.exists(), f"{name} ended with status {self.process.returncode}")
        except BaseException:
            self.stop()
            raise

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.stop()

    def lines(self):
        return self.lines_file.read_text().splitlines() if self.lines_file.exists() else []

    def noise(self):
        return self.noise_file.read_text().splitlines() if self.noise_file.exists() else []

    def stop(self):
        if self.process.poll() is None:
            os.kill(self.process.pid, signal.SIGTERM)
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                os.kill(self.process.pid, signal.SIGKILL)
                self.process.wait()


class Machine:
    """The test machine; the job is a shell script the guest's init runs. The
    emulator is ended when the machine's `with` block ends."""

    def __init__(self, args, work, uart=None, usb=None):
        self.args = args
        self.work = work
        self.exchange = work / "x"
        self.exchange.mkdir()
        self.modem_file = work / "modem"
        self.modem_log = work / "modem.log"
        self.monitor_path = work / "monitor.sock"
        self.console = work / "console.log"
        self.set_modem_inputs("cts dsr cd")
        self.uart = uart
        self.usb = usb
        self.process = None

    def set_modem_inputs(self, inputs):
        self.modem_file.write_text(inputs + "\n")

    def start(self, job):
        prelude = "K=$K58_BUILD/src/app/k58ta\n"
        if self.usb:
            # USB enumeration may end after udev has settled once.
            prelude += (f"for i in $(seq 300); do [ -e {BY_ID} ] && break; sleep 0.1; done\n"
                        "udevadm settle --timeout=30\n")
        (self.exchange / "job.sh").write_text(prelude + job)
        build = self.args.build
        command = [
            "qemu-system-x86_64", "-accel", "tcg,thread=multi", "-smp", "2", "-m", "1024",
            "-nodefaults", "-display", "none", "-no-reboot",
            "-kernel", str(self.args.image / "vmlinuz"),
            "-initrd", str(self.args.image / "root.cpio"),
            "-append", f"console=ttyS0 quiet k58.build={build}",
            "-serial", f"file:{self.console}",
            "-device", "qemu-xhci,id=xhci",
            "-virtfs", f"local,path={build},mount_tag=build,security_model=none,readonly=on",
            "-virtfs", f"local,path={self.exchange},mount_tag=xchg,security_model=none",
            "-monitor", f"unix:{self.monitor_path},server,nowait",
        ]
        if self.uart:
            command += ["-chardev", f"serial,id=s1,path={self.uart.link}",
                        "-device", "isa-serial,chardev=s1,index=1"]
        if self.usb:
            command += ["-chardev", f"serial,id=s2,path={self.usb.link}", "-device", USB_DEVICE]
        env = dict(os.environ, LD_PRELOAD=str(self.args.shim),
                   K58_VM_MODEM_FILE=str(self.modem_file), K58_VM_MODEM_LOG=str(self.modem_log))
        self.process = started(command, self.work / "qemu.stderr", env=env)

    def file(self, name):
        return self.exchange / name

    def wait_file(self, name, timeout=120):
        wait_for(lambda: self.file(name).exists() or self.process.poll() is not None, timeout,
                 f"the guest's {name}")
        if not self.file(name).exists():
            raise AssertionError(f"the machine stopped before {name}:\n{self.log_tail()}")
        return self.file(name).read_text()

    def monitor(self, command):
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as s:
            s.settimeout(10)
            s.connect(str(self.monitor_path))
            self._read_prompt(s)
            s.sendall(command.encode() + b"\n")
            return self._read_prompt(s)

    @staticmethod
    def _read_prompt(s):
        got = b""
        while not got.endswith(b"(qemu) "):
            chunk = s.recv(4096)
            if not chunk:
                break
            got += chunk
        return got.decode(errors="replace")

    def pull_cable(self):
        self.monitor("device_del usbser")

    def plug_cable(self):
        self.monitor("device_add " + USB_DEVICE)

    def finish(self, timeout=240):
        """Waits for the job's status and the machine's power-off."""
        status = int(self.wait_file("status", timeout).strip())
        try:
            self.process.wait(30)
        except subprocess.TimeoutExpired:
            pass
        return status

    def log_tail(self):
        text = self.console.read_text(errors="replace") if self.console.exists() else ""
        return "\n".join(text.splitlines()[-30:])

    def stop(self):
        if self.process and self.process.poll() is None:
            os.kill(self.process.pid, signal.SIGKILL)
            self.process.wait()

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.stop()


def read(machine, name):
    path = machine.file(name)
    return path.read_text() if path.exists() else ""


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def settings_of(document):
    """The settings a `show --json` document lists."""
    parsed = json.loads(document)
    return parsed.get("entries", parsed.get("settings"))


# The cases. Each takes the machine's work folder and the arguments.

def case_drivers(args, work):
    """The read-out over ftdi_sio and over the 8250, DTR and RTS as the
    driver drives them, and the ports as `k58ta ports` names them."""
    with (Sim(args.build, work, "usb") as usb,  # 230400, the converter takes it
          Sim(args.build, work, "uart", "--baud", "115200") as uart,  # the 16550's fastest
          Machine(args, work, uart=uart, usb=usb) as machine):
        machine.start(f"""
$K ports --json >/x/ports.json
$K --device {BY_ID} show --json >/x/usb.json 2>/x/usb.err; echo $? >/x/usb.rc
$K --device /dev/ttyS1 show --json >/x/uart.json 2>/x/uart.err; echo $? >/x/uart.rc
""")
        check(machine.finish() == 0, "the job failed")
        ports = json.loads(read(machine, "ports.json"))
        by_port = {p["port"]: p for p in ports}
        check(by_port["COM1"]["stableName"] == BY_ID, f"COM1: {by_port['COM1']}")
        check(by_port["COM1"]["description"].startswith("QEMU USB SERIAL (USB 0403:6001"),
              f"COM1: {by_port['COM1']}")
        check(by_port["COM2"]["device"] == "/dev/ttyS1", f"COM2: {by_port['COM2']}")
        check(by_port["COM2"]["description"] == "on-board serial port (16550A, I/O 0x2f8)",
              f"COM2: {by_port['COM2']}")
        devices = [p["device"] for p in ports if p["device"]]
        check("/dev/ttyS0" not in devices, f"the console is listed: {devices}")
        check(devices == ["/dev/ttyUSB0", "/dev/ttyS1"], f"ports: {devices}")
        for name in ("usb", "uart"):
            check(read(machine, f"{name}.rc").strip() == "0",
                  f"{name}: exit {read(machine, name + '.rc')}: {read(machine, name + '.err')}")
            count = len(settings_of(read(machine, f"{name}.json")))
            check(count == 132, f"{name}: {count} settings")
        check(usb.lines() == uart.lines() and len(usb.lines()) > 100,
              f"the read-outs differ: {len(usb.lines())} and {len(uart.lines())} lines")
        # Not a byte at a speed the UART did not take: 230400 was never tried.
        check(uart.noise() == [] and usb.noise() == [],
              f"noise: uart {uart.noise()}, usb {usb.noise()}")
        log = machine.modem_log.read_text().splitlines()
        for sim in (usb, uart):
            pty = os.path.realpath(sim.link)
            states = [line.split(" ", 1)[1] for line in log if line.startswith(pty + " ")]
            check(states[:1] == ["dtr=1 rts=1"], f"{pty}'s modem lines: {states}")


def case_speed_and_handshake(args, work):
    """An adapter at 230400 behind the 16550, then CTS held low."""
    with (Sim(args.build, work, "uart") as uart,  # 230400: more than the 16550 can run at
          Machine(args, work, uart=uart) as machine):
        machine.start("""
$K --device /dev/ttyS1 info >/x/speed.out 2>/x/speed.err; echo $? >/x/speed.rc
touch /x/speed.done
while [ ! -e /x/cts.low ]; do sleep 0.1; done
start=$(date +%s%N)
$K --device /dev/ttyS1 info >/x/held.out 2>/x/held.err; echo $? >/x/held.rc
echo $(( ($(date +%s%N) - start) / 1000000 )) >/x/held.ms
touch /x/held.done
while [ ! -e /x/cts.high ]; do sleep 0.1; done
sleep 3
""")
        machine.wait_file("speed.done")
        check(read(machine, "speed.rc").strip() == "3", f"speed: exit {read(machine, 'speed.rc')}")
        said = read(machine, "speed.err")
        check("/dev/ttyS1 cannot run at 230400 bit/s; the adapter may be set to it" in said, said)
        check(uart.lines() == [], f"heard at 230400: {uart.lines()}")
        noise_before = uart.noise()
        check(all(" at 230400 " not in n for n in noise_before), noise_before)

        machine.set_modem_inputs("dsr cd")
        time.sleep(1)  # the emulator reads the lines again within its poll
        machine.file("cts.low").touch()
        machine.wait_file("held.done")
        check(read(machine, "held.rc").strip() == "3", f"held: exit {read(machine, 'held.rc')}")
        said = read(machine, "held.err")
        check("takes nothing: the handshake holds every byte (CTS stays low)" in said, said)
        # The 1.5-s write time-out of the search, once: neither more speeds nor
        # the driver's 30-s wait to drain at close.
        took = int(read(machine, "held.ms"))
        check(took < 8000, f"held: {took} ms")

        # What was held was dropped: with CTS up again nothing comes out.
        machine.set_modem_inputs("cts dsr cd")
        machine.file("cts.high").touch()
        check(machine.finish() == 0, "the job failed")
        check(uart.noise() == noise_before, f"after CTS rose: {uart.noise()[len(noise_before):]}")
        check(uart.lines() == [], f"after CTS rose: {uart.lines()}")


def case_pulled_in_search(args, work):
    """The converter unplugged while the search steps through the speeds."""
    with (Sim(args.build, work, "usb", "--baud", "9600") as usb,
          Machine(args, work, usb=usb) as machine):
        machine.start(f"""
$K --device {BY_ID} info >/x/info.out 2>/x/info.err; echo $? >/x/info.rc
""")
        # The search's first line, at 230400, reached the adapter's wire.
        wait_for(lambda: usb.noise(), 120, "the first identification")
        machine.pull_cable()
        check(machine.finish() == 0, "the job failed")
        check(read(machine, "info.rc").strip() == "3", f"exit {read(machine, 'info.rc')}")
        said = read(machine, "info.err")
        check(f"{BY_ID} vanished while the adapter was looked for: the cable was pulled" in said,
              said)


def case_pulled_in_readout(args, work):
    """The converter unplugged during a read-out, then plugged in again."""
    with Sim(args.build, work, "usb") as usb, Machine(args, work, usb=usb) as machine:
        machine.start(f"""
$K --device {BY_ID} show >/x/first.out 2>/x/first.err; echo $? >/x/first.rc
touch /x/first.done
while [ ! -e /x/replugged ]; do sleep 0.1; done
for i in $(seq 300); do [ -e {BY_ID} ] && break; sleep 0.1; done
udevadm settle --timeout=30
$K --device {BY_ID} show --json >/x/again.json 2>/x/again.err; echo $? >/x/again.rc
""")
        wait_for(lambda: len(usb.lines()) >= 20, 120, "twenty queries")
        machine.pull_cable()
        machine.wait_file("first.done")
        check(read(machine, "first.rc").strip() == "5", f"exit {read(machine, 'first.rc')}")
        said = read(machine, "first.err")
        check("the cable was pulled" in said, said)
        machine.plug_cable()
        machine.file("replugged").touch()
        check(machine.finish() == 0, "the job failed")
        check(read(machine, "again.rc").strip() == "0",
              f"after the replug: exit {read(machine, 'again.rc')}: {read(machine, 'again.err')}")
        count = len(settings_of(read(machine, "again.json")))
        check(count == 132, f"after the replug: {count} settings")


def bench(args, work):
    """The read-out over ftdi_sio against the same over a pty, both in the
    guest, as a ratio of the best of three (goal: 1.10 at most)."""
    rounds = 3
    with Sim(args.build, work, "usb") as usb, Machine(args, work, usb=usb) as machine:
        machine.start(f"""
S=$K58_BUILD/src/app/k58ta-sim
$S --link /tmp/ta >/dev/null 2>&1 &
sim=$!
for i in $(seq 50); do [ -e /tmp/ta ] && break; sleep 0.1; done
ms() {{ start=$(date +%s%N); "$@" >/dev/null 2>&1; echo $(( ($(date +%s%N) - start) / 1000000 )); }}
for i in $(seq {rounds}); do ms $K --device {BY_ID} show >>/x/usb.ms; ms $K --device /tmp/ta show >>/x/pty.ms; done
kill $sim
""")
        check(machine.finish(600) == 0, "the job failed")
        usb_ms = [int(x) for x in read(machine, "usb.ms").split()]
        pty_ms = [int(x) for x in read(machine, "pty.ms").split()]
        print(f"read-out over ftdi_sio: {usb_ms} ms; over a pty: {pty_ms} ms")
        print(f"ratio (best of {rounds}): {min(usb_ms) / min(pty_ms):.3f} (goal: at most 1.10)")


CASES = {
    "drivers": case_drivers,
    "speed_and_handshake": case_speed_and_handshake,
    "pulled_in_search": case_pulled_in_search,
    "pulled_in_readout": case_pulled_in_readout,
    "bench": bench,
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("case", choices=sorted(CASES))
    parser.add_argument("--build", type=pathlib.Path, required=True)
    parser.add_argument("--image", type=pathlib.Path, required=True)
    parser.add_argument("--shim", type=pathlib.Path, required=True)
    args = parser.parse_args()
    args.build = args.build.resolve()
    args.image = args.image.resolve()
    work = pathlib.Path(tempfile.mkdtemp(prefix=f"vm-{args.case}-", dir=args.image.parent))
    started = time.monotonic()
    try:
        CASES[args.case](args, work)
    except (AssertionError, ValueError) as failure:
        print(f"{args.case}: FAILED: {failure}", file=sys.stderr)
        console = work / "console.log"
        if console.exists():
            print("console:\n" + console.read_text(errors="replace")[-3000:], file=sys.stderr)
        # What the guest's programs said (a program that did not start at all,
        # a library missing in the guest, shows only here), then what the
        # emulator and the simulated adapters said here.
        for said in sorted((work / "x").glob("*err")) + sorted(work.glob("*.stderr")):
            text = said.read_text(errors="replace").strip()
            if text:
                print(f"{said.name}: {text[-1500:]}", file=sys.stderr)
        print(f"left for a look: {work}", file=sys.stderr)
        return 1
    print(f"{args.case}: passed in {time.monotonic() - started:.1f} s")
    shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
