# -*- coding: utf-8 -*-
# An Ansible module: Ansible runs it with the managed host's Python (no shebang).
# MIT License (see the package's copyright file)

from __future__ import absolute_import, division, print_function

__metaclass__ = type

DOCUMENTATION = r'''
---
module: settings
short_description: Give a K-58TA terminal adapter the settings of a backup file
description:
  - Brings the adapter to the settings of a backup file in one session
    (C(k58ta apply)); one read-out, the comparison with the file, and, when they
    differ, the adapter's own settings kept as an automatic backup, then only the
    settings dialogs that hold a difference written (each whole, as its window
    writes it), then the settings kept after power-off (C(AT$S)). The port stays
    open throughout, so no other program comes in between.
  - When nothing differs, nothing but the read-out goes over the line and the task
    is C(ok).
  - In check mode the adapter is only read and compared (C(k58ta diff)).
  - Runs C(k58ta) on the managed host, the one the adapter is connected to, once,
    and decides from its JSON document and exit code.
version_added: "1.60.0"
author:
  - k58ta developers
options:
  src:
    description:
      - The backup file with the settings, on the managed host (written by
        C(k58ta backup) or the setup utility's C(設定をファイルに保存)).
      - The whole file is checked before anything is sent; an unsound file fails
        the task with nothing sent.
    type: path
    required: true
  store:
    description:
      - After writing the settings, keep them in the adapter's non-volatile memory
        (C(AT$S)) so that they survive power-off.
    type: bool
    default: true
extends_documentation_fragment:
  - k58ta.adapter.adapter
  - ansible.builtin.action_common_attributes
attributes:
  check_mode:
    support: full
    details: Reads the adapter's settings and reports whether they would change (C(k58ta diff)); sends no set command.
  diff_mode:
    support: full
    details: Each differing setting in the dialogs' words, with the adapter's value before and the file's after.
  platform:
    platforms: posix
notes:
  - The automatic backup is written to C($XDG_STATE_HOME/k58ta/backups) of the user the
    task runs as; its path is returned as RV(backup).
  - A port held by another program fails the task; nothing is sent.
requirements:
  - k58ta 1.60 or later on the managed host, with C(k58ta apply)
'''

EXAMPLES = r'''
- name: Every adapter set as the standard file says
  k58ta.adapter.settings:
    device: /dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A600-if00-port0
    src: /etc/k58ta/standard.json

- name: Written but not stored, to try the settings until the next power-off
  k58ta.adapter.settings:
    port: 2
    src: /etc/k58ta/trial.json
    store: false
'''

RETURN = r'''
differences:
  description: The settings that differed before the task, in the dialogs' words, each with the dialog
    that writes it (C(k58ta apply --json), in check mode C(k58ta diff --json)).
  returned: success
  type: list
  elements: dict
  sample:
    - register: "$A8"
      setting: "ＴＥＬ１ポート設定 呼出信号設定"
      adapterValue: "0 (呼出信号１)"
      fileValue: "1 (呼出信号２)"
      dialog: "ＴＥＬ１ポート設定"
backup:
  description: The automatic backup of the adapter's settings kept before the first line was written.
  returned: changed and not in check mode
  type: str
  sample: /home/ta/.local/state/k58ta/backups/k58ta-20261216-100401-v1.60-restore-ttyUSB0.json
sent:
  description: Whether any command went to the adapter that can change a setting (also on failure).
  returned: always
  type: bool
stored:
  description: Whether the settings were stored in the adapter's non-volatile memory.
  returned: success
  type: bool
apply:
  description: >-
    What C(k58ta apply --json) did: each dialog written or left alone (C(differs), C(written)), the lines
    sent, the automatic backup, whether stored, and on a failure the failed line and its kind
    (C(error.kind): refused, noAnswer, unexpectedAnswer, lineLost); also when the adapter refused a line.
  returned: when not in check mode and the adapter was read
  type: dict
rc:
  description: k58ta's exit status when the task failed.
  returned: failure
  type: int
error_kind:
  description:
    - Why k58ta failed, as its error document names it, for example C(refused) (the adapter
      refused a setting), C(lineLost) (the line went away), C(noAdapter) or C(file) (see
      C(man k58ta), JSON OUTPUT).
  returned: failure, when k58ta said
  type: str
  sample: refused
'''

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.k58ta.adapter.plugins.module_utils.k58ta import (
    ADAPTER_ARGS, ADAPTER_EXCLUSIVE, K58taFailure, k58ta_command, run_k58ta)

# k58ta diff's exit status when the adapter differs from the file.
DIFFERS = 1


def would_change(differences):
    # A difference no dialog writes is not one that apply (or a person) could change.
    return any(d.get('dialog') for d in differences)


def diff_text(differences, side):
    return ''.join('%s (%s): %s\n' % (d['setting'] or d['register'], d['register'], d[side])
                   for d in differences)


def report_diff(module, result, differences):
    if module._diff:
        where = module.params['device'] or (
            'COM%d' % module.params['port'] if module.params['port'] else 'k58ta')
        result['diff'] = dict(before_header=where, after_header=module.params['src'],
                              before=diff_text(differences, 'adapterValue'),
                              after=diff_text(differences, 'fileValue'))


def check(module, result, command):
    rc, found = run_k58ta(module, command + ['diff', '--', module.params['src']],
                          ok_codes=(0, DIFFERS))
    if found is None:
        raise K58taFailure('k58ta diff answered nothing', rc=rc)
    result['differences'] = found['differences']
    result['changed'] = would_change(found['differences'])
    report_diff(module, result, found['differences'])


def converge(module, result):
    command = k58ta_command(module) + ['--json']
    if module.check_mode:
        return check(module, result, command)
    apply = command + ['apply']
    if not module.params['store']:
        apply.append('--no-store')
    try:
        rc, applied = run_k58ta(module, apply + ['--', module.params['src']])
    except K58taFailure as failure:
        report = failure.facts.get('k58ta')
        if report and 'dialogs' in report:
            # Refused half-way: what went out and what was kept.
            result['apply'] = report
            result['differences'] = report['differences']
            result['backup'] = report['automaticBackup']
            result['sent'] = report['linesSent'] > 0
            result['changed'] = result['sent']
        raise
    if applied is None:
        raise K58taFailure('k58ta apply answered nothing', rc=rc)
    result['apply'] = applied
    result['differences'] = applied['differences']
    result['changed'] = applied['changed']
    result['sent'] = applied['linesSent'] > 0
    result['stored'] = applied['stored']
    if applied['automaticBackup']:
        result['backup'] = applied['automaticBackup']
    report_diff(module, result, applied['differences'])


def main():
    argument_spec = dict(ADAPTER_ARGS)
    argument_spec.update(src=dict(type='path', required=True),
                         store=dict(type='bool', default=True))
    module = AnsibleModule(argument_spec=argument_spec,
                           mutually_exclusive=ADAPTER_EXCLUSIVE,
                           supports_check_mode=True)
    result = dict(changed=False, sent=False, stored=False)
    failure = None
    try:
        converge(module, result)
    except K58taFailure as error:
        failure = error
    if failure:
        result.update(failure.result(), stderr=failure.facts.get('stderr', ''))
        module.fail_json(msg=failure.msg, **result)
    module.exit_json(**result)


if __name__ == '__main__':
    main()
