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
  - Compares the adapter's settings with a backup file (C(k58ta diff)); when they
    differ, writes the file to the adapter dialog by dialog (C(k58ta restore)),
    after C(k58ta) has kept the adapter's own settings as an automatic backup, and
    then keeps them after power-off (C(k58ta store)).
  - When nothing differs, nothing but the read-out goes over the line and the task
    is C(ok).
  - Runs C(k58ta) on the managed host, the one the adapter is connected to, and
    decides from its JSON documents and exit codes.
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
    details: Reads the adapter's settings and reports whether they would change; sends no set command.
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
  - k58ta 1.60 or later on the managed host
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
  description: The settings that differed before the task, in the dialogs' words (C(k58ta diff --json)).
  returned: success
  type: list
  elements: dict
  sample:
    - register: "$A8"
      setting: "ＴＥＬ１ポート設定 呼出信号設定"
      adapter: "0 (呼出信号１)"
      file: "1 (呼出信号２)"
backup:
  description: The automatic backup of the adapter's settings kept before the restore.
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
restore:
  description: What the restore did, dialog by dialog (C(k58ta restore --json)); also when the adapter refused a line.
  returned: when a restore ran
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


def diff_text(differences, side):
    return ''.join('%s (%s): %s\n' % (d['setting'] or d['register'], d['register'], d[side])
                   for d in differences)


def converge(module, result):
    command = k58ta_command(module)
    src = module.params['src']
    rc, found = run_k58ta(module, command + ['diff', '--json', '--', src], ok_codes=(0, DIFFERS))
    if found is None:
        raise K58taFailure('k58ta diff answered nothing', rc=rc)
    result['differences'] = found['differences']
    if module._diff:
        where = module.params['device'] or (
            'COM%d' % module.params['port'] if module.params['port'] else 'k58ta')
        result['diff'] = dict(before_header=where, after_header=src,
                              before=diff_text(found['differences'], 'adapter'),
                              after=diff_text(found['differences'], 'file'))
    if rc != DIFFERS:
        return
    result['changed'] = True
    if module.check_mode:
        return
    try:
        rc, restored = run_k58ta(module, command + ['restore', '--json', '--', src])
    except K58taFailure as failure:
        report = failure.facts.get('k58ta')
        # A restore document only: a restore that failed before it sent
        # anything answers with the error document alone.
        if report and 'dialogs' in report:
            result['restore'] = report
        result['sent'] = bool(report and report.get('sent'))
        raise
    result['restore'] = restored
    result['backup'] = restored['automaticBackup']
    result['sent'] = restored['sent'] > 0
    if module.params['store']:
        run_k58ta(module, command + ['store', '--json'])
        result['stored'] = True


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
