#!/usr/bin/env python3
# The k58ta.adapter collection as a fleet would use it: a real
# ansible-playbook run, local connection, against simulated adapters on ptys
# with different settings. Hermetic: Ansible's home, temp folders and the
# collection path live in a temp folder; nothing goes over a network.
#
# K58TA_BINARY, K58TA_SIM_BINARY, K58TA_VERSION and K58TA_COLLECTION (the
# repository's ansible/ folder) come from CTest.

import concurrent.futures
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
K58TA = os.environ.get('K58TA_BINARY', '')
SIM = os.environ.get('K58TA_SIM_BINARY', '')
VERSION = os.environ.get('K58TA_VERSION', '')
COLLECTION = os.environ.get('K58TA_COLLECTION', os.path.join(HERE, '..', '..', 'ansible'))
# Where every k58ta --json document of these plays is kept for tests/schema.
DOCUMENTS = os.environ.get('K58_JSON_DOCUMENTS', '')

# k58ta as the modules run it, keeping each --json document it prints.
RECORDING_K58TA = r'''#!%(python)s
import json, os, subprocess, sys, time
done = subprocess.run([%(k58ta)r] + sys.argv[1:], stdout=subprocess.PIPE)
sys.stdout.buffer.write(done.stdout)
sys.stdout.flush()
words = sys.argv[1:] + ['--']  # after '--' every word is a file
if '--json' in words[:words.index('--')]:
    os.makedirs(%(folder)r, exist_ok=True)
    name = 'ansible.%(test)s-%%d-%%d.json' %% (os.getpid(), time.time_ns())
    with open(os.path.join(%(folder)r, name), 'w', encoding='utf-8') as out:
        json.dump({'args': sys.argv[1:], 'exitStatus': done.returncode,
                   'stdout': done.stdout.decode('utf-8', 'replace')}, out)
sys.exit(done.returncode)
'''


def keep_document(test, args, code, out):
    """One k58ta run's document, as tests/support/JsonDocuments.h keeps them."""
    words = list(args) + ['--']  # after '--' every word is a file
    if not DOCUMENTS or '--json' not in words[:words.index('--')]:
        return
    os.makedirs(DOCUMENTS, exist_ok=True)
    path = os.path.join(DOCUMENTS, 'ansible.%s-%d.json' % (test, time.time_ns()))
    with open(path, 'w', encoding='utf-8') as record:
        json.dump({'args': list(args), 'exitStatus': code, 'stdout': out}, record)

# What the standard file sets, in the adapter's terms and the file's.
STANDARD_STATE = {'$A8': '1', '$E1': '0312345678'}
STANDARD_FILE = {
    'format': 'k58ta-settings', 'version': 2, 'date': '2026-12-18T10:00:00+0900',
    'ati3': 'ROM Version V1.60', 'ati4': 'QNT MILTO K-58TA',
    'entries': {'$A8': {'kind': 'digit', 'value': 1},
                '$E1': {'kind': 'text', 'value': '0312345678'}},
}

# Lines that only read: identification, framing and queries.
READING = re.compile(r'^(AT|ATI[0-9]|ATE[01]?|ATV[01]?|AT\$N0|AT\\[A-Z][0-9]*|.*\?)$')


class Adapter:
    """k58ta-sim on a pty, with its settings and what it heard."""

    def __init__(self, folder, name, state, *faults):
        self.name = name
        self.device = os.path.join(folder, name)
        self.transcript = os.path.join(folder, name + '.transcript')
        self.state = os.path.join(folder, name + '.state')
        with open(self.state, 'w') as out:
            out.write('k58ta-sim state 1\n')
            out.writelines('%s=%s\n' % item for item in state.items())
        self.log = os.path.join(folder, name + '.log')
        self.start(*faults)

    def start(self, *faults):
        log = self.log
        with open(log, 'w') as errors:
            self.process = subprocess.Popen(
                [SIM, '--link', self.device, '--transcript', self.transcript,
                 '--state', self.state] + list(faults),
                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=errors)
        deadline = time.monotonic() + 10
        while (not os.path.islink(self.device) and self.process.poll() is None
               and time.monotonic() < deadline):
            time.sleep(0.01)
        if not os.path.islink(self.device):
            self.stop()
            with open(log) as errors:
                raise RuntimeError('k58ta-sim did not start for %s: %s' % (self.name, errors.read()))

    def restart(self, *faults):
        """The same adapter, its stored settings and firmware as it left them."""
        self.stop()
        deadline = time.monotonic() + 10
        while os.path.lexists(self.device) and time.monotonic() < deadline:
            time.sleep(0.01)
        self.start(*faults)

    def heard(self):
        if not os.path.exists(self.transcript):
            return []
        with open(self.transcript, encoding='utf-8', errors='replace') as lines:
            return [line.rstrip('\r\n') for line in lines]

    def set_commands(self):
        return [line for line in self.heard() if not READING.match(line)]

    def forget(self):
        open(self.transcript, 'w').close()

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
        self.process.wait(timeout=10)


def loopback_port_listened_on_by(pid):
    """The loopback port a process listens on, or None: its sockets (by
    inode) in the kernel's table. Connecting to ask would make ser2net open
    its device."""
    inodes = set()
    try:
        fds = os.listdir('/proc/%d/fd' % pid)
    except OSError:
        return None
    for fd in fds:
        try:
            target = os.readlink('/proc/%d/fd/%s' % (pid, fd))
        except OSError:
            continue
        if target.startswith('socket:['):
            inodes.add(target[8:-1])
    with open('/proc/net/tcp') as table:
        next(table)
        for line in table:
            fields = line.split()
            if fields[3] == '0A' and fields[1].startswith('0100007F:') and fields[9] in inodes:
                return int(fields[1][9:], 16)
    return None


class PortServer:
    """Debian's ser2net in front of a simulated adapter's pty, serving it as
    an RFC 2217 port on a loopback port; ended by its process id."""

    def __init__(self, folder, adapter):
        self.adapter = adapter
        # Port 0: the system picks the port as ser2net binds it, so that no
        # test running beside this one can take it in between.
        config = os.path.join(folder, adapter.name + '.ser2net.yaml')
        with open(config, 'w') as out:
            out.write('%%YAML 1.1\n---\nconnection: &%s\n'
                      '    accepter: telnet(rfc2217),tcp,127.0.0.1,0\n'
                      '    connector: serialdev,%s,230400n81,local\n'
                      '    options:\n      kickolduser: true\n'
                      % (adapter.name, adapter.device))
        log = os.path.join(folder, adapter.name + '.ser2net.log')
        with open(log, 'w') as errors:
            self.process = subprocess.Popen(
                ['ser2net', '-n', '-u', '-c', config,
                 '-P', os.path.join(folder, adapter.name + '.ser2net.pid')],
                stdin=subprocess.DEVNULL, stdout=errors, stderr=errors)
        deadline = time.monotonic() + 10
        port = None
        while self.process.poll() is None and time.monotonic() < deadline:
            port = loopback_port_listened_on_by(self.process.pid)
            if port:
                break
            time.sleep(0.05)
        else:
            self.stop()
            with open(log) as errors:
                raise RuntimeError('ser2net did not start: ' + errors.read())
        self.name = adapter.name
        self.device = 'rfc2217://127.0.0.1:%d' % port

    def heard(self):
        return self.adapter.heard()

    def set_commands(self):
        return self.adapter.set_commands()

    def forget(self):
        self.adapter.forget()

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait(timeout=10)


class Play:
    """ansible-playbook with everything it keeps in one temp folder."""

    def __init__(self, folder, test=''):
        self.folder = folder
        self.executable = K58TA
        if DOCUMENTS:
            self.executable = os.path.join(folder, 'k58ta')
            with open(self.executable, 'w') as out:
                out.write(RECORDING_K58TA % dict(python=sys.executable, k58ta=K58TA,
                                                 folder=DOCUMENTS, test=test))
            os.chmod(self.executable, 0o755)
        collections = os.path.join(folder, 'collections')
        os.makedirs(os.path.join(collections, 'ansible_collections', 'k58ta'))
        os.symlink(os.path.abspath(COLLECTION),
                   os.path.join(collections, 'ansible_collections', 'k58ta', 'adapter'))
        config = os.path.join(folder, 'ansible.cfg')
        open(config, 'w').close()
        self.env = dict(
            os.environ,
            ANSIBLE_CONFIG=config,
            ANSIBLE_HOME=os.path.join(folder, 'ansible-home'),
            ANSIBLE_LOCAL_TEMP=os.path.join(folder, 'ansible-local'),
            ANSIBLE_REMOTE_TEMP=os.path.join(folder, 'ansible-remote'),
            ANSIBLE_COLLECTIONS_PATH=collections,
            ANSIBLE_COLLECTIONS_SCAN_SYS_PATH='false',
            ANSIBLE_NOCOLOR='1',
            ANSIBLE_RETRY_FILES_ENABLED='false',
            ANSIBLE_PYTHON_INTERPRETER='/usr/bin/python3',
            ANSIBLE_STDOUT_CALLBACK='default',
            ANSIBLE_FORKS='10',
            # The automatic backups of the restores.
            XDG_STATE_HOME=os.path.join(folder, 'state'),
            LANG='C.UTF-8')
        self.env.pop('ANSIBLE_INVENTORY', None)

    def inventory(self, adapters):
        path = os.path.join(self.folder, 'inventory.ini')
        with open(path, 'w') as out:
            out.write('[adapters]\n')
            for adapter in adapters:
                out.write('%s ansible_connection=local k58ta_device=%s\n'
                          % (adapter.name, adapter.device))
        return path

    def run(self, playbook, adapters, *options, **variables):
        variables.setdefault('k58ta_executable', self.executable)
        command = ['ansible-playbook', '-i', self.inventory(adapters),
                   '-e', json.dumps(variables), os.path.join(HERE, playbook)] + list(options)
        started = time.monotonic()
        done = subprocess.run(command, env=self.env, cwd=self.folder, capture_output=True,
                              text=True, timeout=300)
        return Outcome(done, time.monotonic() - started)


class Outcome:
    def __init__(self, done, seconds):
        self.code = done.returncode
        self.out = done.stdout
        self.err = done.stderr
        self.seconds = seconds

    def recap(self):
        """Per host: ok, changed, failed, as the play's recap counts them."""
        counts = {}
        for host, ok, changed, failed in re.findall(
                r'^(\S+)\s+: ok=(\d+)\s+changed=(\d+)\s+unreachable=\d+\s+failed=(\d+)',
                self.out, re.M):
            counts[host] = dict(ok=int(ok), changed=int(changed), failed=int(failed))
        return counts

    def failure(self, host):
        match = re.search(r'^fatal: \[%s\]: FAILED! => (\{.*\})$' % re.escape(host),
                          self.out, re.M)
        return json.loads(match.group(1)) if match else None

    def __str__(self):
        return self.out + self.err


class FleetPlay(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix='k58ta-ansible-')
        self.addCleanup(shutil.rmtree, self.folder, True)
        self.play = Play(self.folder, self.id().rsplit('.', 1)[-1])
        self.src = os.path.join(self.folder, 'standard.json')
        with open(self.src, 'w') as out:
            json.dump(STANDARD_FILE, out)

    def adapter(self, name, state, *faults):
        adapter = Adapter(self.folder, name, state, *faults)
        self.addCleanup(adapter.stop)
        return adapter

    def k58ta(self, adapter, *args):
        args = ['--device=' + adapter.device, '--json'] + list(args)
        done = subprocess.run([K58TA] + args,
                              capture_output=True, text=True, timeout=120,
                              env=dict(os.environ, XDG_STATE_HOME=os.path.join(self.folder, 'k')))
        keep_document(self.id().rsplit('.', 1)[-1], args, done.returncode, done.stdout)
        return json.loads(done.stdout)

    def expected_writes(self, adapter):
        """What converging the adapter may send: the dialogs that differ from
        the standard file, each as restore writes it, then AT$S."""
        differing = [d['dialog'] for d in self.k58ta(adapter, 'diff', self.src)['differences']]
        planned = self.k58ta(adapter, 'restore', '--dry-run', self.src)
        adapter.forget()
        lines = [line for dialog in planned['dialogs'] if dialog['dialog'] in differing
                 for line in dialog['sent']]
        return lines + ['AT$S'] if lines else []

    def three_adapters(self):
        """Two that differ from the standard file, one that matches it."""
        factory = self.adapter('ta1', {})
        other = self.adapter('ta2', {'$B8': '1', '$E1': '0451234567'})
        # The third is on another machine, behind a port server.
        matching = PortServer(self.folder, self.adapter('ta3', STANDARD_STATE))
        self.addCleanup(matching.stop)
        return factory, other, matching

    def test_converge_then_nothing_to_do(self):
        factory, other, matching = adapters = self.three_adapters()
        with concurrent.futures.ThreadPoolExecutor() as pool:
            planned = {a.name: pool.submit(self.expected_writes, a) for a in (factory, other)}
            expected = {name: plan.result() for name, plan in planned.items()}
        expected['ta3'] = []
        first = self.play.run('converge.yml', adapters, k58ta_src=self.src)
        self.assertEqual(first.code, 0, first)
        self.assertEqual(first.recap(), {
            'ta1': dict(ok=1, changed=1, failed=0),
            'ta2': dict(ok=1, changed=1, failed=0),
            'ta3': dict(ok=1, changed=0, failed=0)}, first)
        self.assertEqual(matching.set_commands(), [], 'the matching adapter was written')
        for adapter in adapters:
            # One session: one read-out, then only the dialogs that differ.
            self.assertEqual(adapter.heard().count('AT$N0'), 1, adapter.name)
            self.assertEqual(adapter.set_commands(), expected[adapter.name], adapter.name)
        # Each changed adapter's own settings were kept first, under its name.
        folder = os.path.join(self.folder, 'state', 'k58ta', 'backups')
        kept = {}
        for name in os.listdir(folder):
            with open(os.path.join(folder, name), encoding='utf-8') as backup:
                kept[json.load(backup)['adapter']['device']] = backup.name
        self.assertEqual(sorted(kept), sorted([factory.device, other.device]), kept)
        for adapter in adapters:
            adapter.forget()

        second = self.play.run('converge.yml', adapters, k58ta_src=self.src)
        self.assertEqual(second.code, 0, second)
        for host, counts in second.recap().items():
            self.assertEqual(counts, dict(ok=1, changed=0, failed=0), host)
        self.assertEqual(len(second.recap()), 3, second)
        for adapter in adapters:
            self.assertEqual(adapter.set_commands(), [], adapter.name)
            self.assertNotIn('AT$S', adapter.heard(), adapter.name)
            self.assertTrue(adapter.heard(), 'nothing was read from ' + adapter.name)
        print('three adapters: first run %.1f s, second run %.1f s'
              % (first.seconds, second.seconds))

    def test_check_and_diff_report_drift_in_the_dialogs_words_and_send_nothing(self):
        adapters = self.three_adapters()
        checked = self.play.run('converge.yml', adapters, '--check', '--diff', k58ta_src=self.src)
        self.assertEqual(checked.code, 0, checked)
        self.assertEqual(checked.recap(), {
            'ta1': dict(ok=1, changed=1, failed=0),
            'ta2': dict(ok=1, changed=1, failed=0),
            'ta3': dict(ok=1, changed=0, failed=0)}, checked)
        for adapter in adapters:
            self.assertEqual(adapter.set_commands(), [], adapter.name)
        # Before and after, in the dialogs' words, for each adapter that differs.
        self.assertEqual(checked.out.count('-ＴＥＬ１ポート設定 呼出信号設定 ($A8): 0 (呼出信号１)\n'),
                         2, checked)
        self.assertEqual(checked.out.count('+ＴＥＬ１ポート設定 呼出信号設定 ($A8): 1 (呼出信号２)\n'),
                         2, checked)
        self.assertRegex(checked.out, r'(?m)^-.+ \(\$E1\): 0451234567$')
        self.assertRegex(checked.out, r'(?m)^\+.+ \(\$E1\): 0312345678$')
        self.assertNotIn('ta3', re.findall(r'^changed: \[(\S+)\]', checked.out, re.M))

    def test_failures_say_why_and_whether_anything_was_sent(self):
        adapter = self.adapter('ta1', {})
        broken = os.path.join(self.folder, 'broken.json')
        with open(broken, 'w') as out:
            out.write('{"format": "k58ta-settings", "version": 2,')
        failed = self.play.run('converge.yml', [adapter], k58ta_src=broken)
        self.assertNotEqual(failed.code, 0, failed)
        result = failed.failure('ta1')
        self.assertIsNotNone(result, failed)
        self.assertTrue(result['msg'].startswith('k58ta: %s: ' % broken), result['msg'])
        self.assertIn('not valid JSON', result['msg'])
        self.assertIn('nothing was sent', result['msg'])
        self.assertEqual(result['rc'], 6)
        self.assertEqual(result['error_kind'], 'file')
        self.assertIs(result['sent'], False)
        self.assertNotIn('restore', result)
        self.assertEqual(adapter.heard(), [], 'the line was used for a broken file')

        # Refused half-way: the message, and that lines went out.
        refusing = self.adapter('ta2', {}, '--error', 'AT$A8=*')
        refused = self.play.run('converge.yml', [refusing], k58ta_src=self.src)
        result = refused.failure('ta2')
        self.assertIsNotNone(result, refused)
        self.assertEqual(result['rc'], 5)
        self.assertEqual(result['error_kind'], 'refused')
        self.assertIn('refused AT$A8=1', result['msg'])
        self.assertIs(result['sent'], True)
        self.assertIs(result['stored'], False)
        self.assertIs(result['apply']['ok'], False)
        self.assertEqual(result['apply']['error']['kind'], 'refused')
        self.assertTrue(result['backup'])
        self.assertTrue(os.path.exists(result['backup']), result['backup'])
        self.assertNotIn('AT$S', refusing.heard())
        self.assertEqual(refusing.heard().count('AT$N0'), 1)

        gone = Adapter.__new__(Adapter)
        gone.name, gone.device = 'ta9', os.path.join(self.folder, 'no-such-device')
        missing = self.play.run('converge.yml', [gone], k58ta_src=self.src)
        result = missing.failure('ta9')
        self.assertIsNotNone(result, missing)
        self.assertEqual(result['rc'], 3)
        self.assertEqual(result['error_kind'], 'port')
        self.assertIn('no-such-device: the device does not exist', result['msg'])
        self.assertIs(result['sent'], False)

    def test_info_returns_what_show_json_gives_under_adapter(self):
        adapter = self.adapter('ta1', {})
        gone = Adapter.__new__(Adapter)
        gone.name, gone.device = 'ta9', os.path.join(self.folder, 'no-such-device')
        info = self.play.run('info.yml', [adapter, gone], k58ta_expected_version=VERSION)
        self.assertEqual(info.recap(), {'ta1': dict(ok=2, changed=0, failed=0),
                                        'ta9': dict(ok=0, changed=0, failed=1)}, info)
        self.assertEqual(adapter.set_commands(), [])
        result = info.failure('ta9')
        self.assertIsNotNone(result, info)
        self.assertEqual(result['rc'], 3)
        self.assertEqual(result['error_kind'], 'port')
        self.assertNotIn('adapter', result)

    def firmware_file(self):
        path = os.path.join(self.folder, 'K58V160.BIN')
        with open(path, 'wb') as out:
            out.write(bytes((i * 7 + i // 256) % 256 for i in range(4000)))
        return path

    def test_firmware_updates_only_the_adapters_that_need_it(self):
        old = self.adapter('ta1', {'$A8': '1'}, '--version', '1.40', '--download-resets')
        current = self.adapter('ta2', {})
        unfinished = self.adapter('ta3', {}, '--version', '0.00')
        other = self.adapter('ta4', {}, '--version', '1.40', '--updated-version', '1.50')
        adapters = [old, current, unfinished, other]
        done = self.play.run('firmware.yml', adapters, k58ta_firmware=self.firmware_file(),
                             k58ta_firmware_version='1.60')
        self.assertEqual(done.recap(), {
            'ta1': dict(ok=1, changed=1, failed=0),
            'ta2': dict(ok=1, changed=0, failed=0),
            'ta3': dict(ok=1, changed=1, failed=0),
            'ta4': dict(ok=0, changed=0, failed=1)}, done)
        # Already on the version: nothing beyond the identification.
        self.assertEqual(set(current.heard()), {'ATI3', 'ATI4'}, current.heard())
        # The new firmware reset the settings; they came back and were stored.
        self.assertIn('AT&#K58', old.heard())
        self.assertEqual(old.set_commands()[-1], 'AT$S')
        shown = self.k58ta(old, 'show')
        self.assertEqual(shown['firmware'], '1.60')
        self.assertEqual([e['value'] for e in shown['entries'] if e['register'] == '$A8'], [1])
        with open(old.state) as state:
            self.assertIn('$A8=1\n', state.read())
        # Unfinished: updated without a backup.
        self.assertEqual(self.k58ta(unfinished, 'info')['firmware'], '1.60')
        result = done.failure('ta4')
        self.assertIsNotNone(result, done)
        self.assertIn('reports firmware 1.50, not 1.60', result['msg'])
        self.assertEqual(result['after'], '1.50')
        self.assertIs(result['sent'], True)
        print('firmware play, four adapters side by side: %.1f s' % done.seconds)

    def test_firmware_check_mode_sends_nothing_and_names_who_would_be_updated(self):
        old = self.adapter('ta1', {}, '--version', '1.40')
        current = self.adapter('ta2', {})
        checked = self.play.run('firmware.yml', [old, current], '--check',
                                k58ta_firmware=self.firmware_file(),
                                k58ta_firmware_version='1.60')
        self.assertEqual(checked.code, 0, checked)
        self.assertEqual(checked.recap(), {
            'ta1': dict(ok=1, changed=1, failed=0),
            'ta2': dict(ok=1, changed=0, failed=0)}, checked)
        for adapter in (old, current):
            self.assertEqual(set(adapter.heard()), {'ATI3', 'ATI4'}, adapter.name)

    def test_firmware_rolling_update_stops_at_a_refused_transfer(self):
        refusing = self.adapter('ta1', {}, '--version', '1.40', '--download-fail')
        waiting = self.adapter('ta2', {}, '--version', '1.40')
        firmware = self.firmware_file()
        done = self.play.run('firmware.yml', [refusing, waiting], k58ta_serial=1,
                             k58ta_firmware=firmware, k58ta_firmware_version='1.60')
        self.assertNotEqual(done.code, 0, done)
        result = done.failure('ta1')
        self.assertIsNotNone(result, done)
        self.assertEqual(result['rc'], 5)
        self.assertEqual(result['error_kind'], 'refused')
        self.assertEqual(result['adapter_state'], 'unfinished')
        self.assertIn('run k58ta update %s again' % firmware, result['msg'])
        self.assertEqual(result['update']['transferred'], 4000)
        self.assertTrue(result['backup'])
        # The next batch never started.
        self.assertEqual(waiting.heard(), [])
        self.assertNotIn('ta2', done.recap())
        # Left unfinished, as the failure said.
        self.assertEqual(self.k58ta(refusing, 'info')['firmware'], '0.00')

    def test_firmware_rerun_of_a_failed_rollout_brings_the_settings_back(self):
        # The new firmware comes with the factory settings; the first transfer is refused.
        adapter = self.adapter('ta1', {'$A8': '1'}, '--version', '1.40', '--download-fail',
                               '--download-resets')
        firmware = self.firmware_file()
        failed = self.play.run('firmware.yml', [adapter], k58ta_firmware=firmware,
                               k58ta_firmware_version='1.60')
        result = failed.failure('ta1')
        self.assertIsNotNone(result, failed)
        self.assertEqual(result['adapter_state'], 'unfinished')
        backup = result['backup']
        self.assertIn('-v1.40-update-', backup)
        # Once it takes files again, the same play finishes it with its settings.
        adapter.restart('--download-resets')
        done = self.play.run('firmware.yml', [adapter], '-v', k58ta_firmware=firmware,
                             k58ta_firmware_version='1.60')
        self.assertEqual(done.recap(), {'ta1': dict(ok=1, changed=1, failed=0)}, done)
        self.assertIn('"settings_from": "%s"' % backup, done.out)
        self.assertEqual(adapter.set_commands()[-1], 'AT$S')
        shown = self.k58ta(adapter, 'show')
        self.assertEqual(shown['firmware'], '1.60')
        self.assertEqual([e['value'] for e in shown['entries'] if e['register'] == '$A8'], [1])

    def test_info_reports_an_unfinished_adapter_and_gathers_charges_and_log(self):
        adapters = [self.adapter('ta1', {}), self.adapter('ta2', {}, '--version', '0.00')]
        self.k58ta(adapters[0], 'show')
        one_session = adapters[0].heard()
        adapters[0].forget()
        done = self.play.run('inventory.yml', adapters)
        self.assertEqual(done.code, 0, done)
        self.assertEqual(done.recap(), {'ta1': dict(ok=2, changed=0, failed=0),
                                        'ta2': dict(ok=2, changed=0, failed=0)}, done)
        for adapter in adapters:
            self.assertEqual(adapter.set_commands(), [], adapter.name)
        # The settings, the charges and the log in one session: one identification.
        heard = adapters[0].heard()
        self.assertEqual(heard.count('ATI3'), one_session.count('ATI3'), heard)
        self.assertEqual(heard.count('AT\\H0'), 1, heard)

    def test_ansible_doc_renders_each_module(self):
        for module in ('settings', 'info', 'firmware'):
            done = subprocess.run(['ansible-doc', 'k58ta.adapter.' + module], env=self.play.env,
                                  cwd=self.folder, capture_output=True, text=True, timeout=120)
            self.assertEqual(done.returncode, 0, done.stderr)
            self.assertEqual(done.stderr.strip(), '', module)
            self.assertIn('> K58TA.ADAPTER.%s' % module.upper(), done.stdout)
            self.assertIn('EXAMPLES:', done.stdout)
            self.assertIn('RETURN VALUES:', done.stdout)


if __name__ == '__main__':
    unittest.main()
