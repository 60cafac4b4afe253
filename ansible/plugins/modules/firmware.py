# -*- coding: utf-8 -*-
# An Ansible module: Ansible runs it with the managed host's Python (no shebang).
# MIT License (see the package's copyright file)

from __future__ import absolute_import, division, print_function

__metaclass__ = type

DOCUMENTATION = r'''
---
module: firmware
short_description: Bring a K-58TA terminal adapter to the firmware version of an update file
description:
  - Asks the adapter for its firmware version (C(k58ta info)); when it already reports
    I(version), nothing but the identification goes over the line and the task is C(ok).
  - Otherwise updates it with C(k58ta update), which keeps the adapter's settings as an
    automatic backup first, sends the file as the setup utility's update window sends
    it, then waits until the adapter answers again. The task is C(changed) when the adapter then
    reports I(version), and fails saying what it reports otherwise.
  - An adapter whose last update did not finish (it reports version 0.00 and can do
    nothing but an update) is always updated; its settings cannot be read, so with
    I(keep_settings) they come back from the newest update backup of that adapter, the one
    kept before the update that failed. So a failed rollout run again does not end at the
    factory settings.
  - With I(keep_settings), what the new firmware changed of the settings is written back
    from the backup, only the dialogs that hold a difference, and stored (C(AT$S)).
version_added: "1.60.0"
author:
  - k58ta developers
options:
  src:
    description:
      - The firmware update file, on the managed host.
    type: path
    required: true
  version:
    description:
      - The firmware version the file brings, as C(k58ta info) reports it, for example
        C(1.60). An adapter that reports it is left alone.
    type: str
    required: true
  keep_settings:
    description:
      - After the update, bring back from the automatic backup what the new firmware
        changed, and store it.
    type: bool
    default: true
  force:
    description:
      - Update also an adapter that already reports I(version).
    type: bool
    default: false
extends_documentation_fragment:
  - k58ta.adapter.adapter
  - ansible.builtin.action_common_attributes
attributes:
  check_mode:
    support: full
    details: Asks the adapter for its version and reports whether it would be updated; sends nothing else.
  diff_mode:
    support: none
  platform:
    platforms: posix
notes:
  - The transfer takes at least 15 seconds besides the file's own time on the line, and
    the adapter may take up to a minute to answer again; update a fleet a few adapters at
    a time (C(serial)) and stop at the first failure (C(max_fail_percentage)).
  - A transfer that fails may leave the adapter unfinished (version 0.00); running the task
    again updates it.
requirements:
  - k58ta 1.60 or later on the managed host
'''

EXAMPLES = r'''
- name: Firmware 1.60 on every adapter, its settings kept
  k58ta.adapter.firmware:
    device: /dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A600-if00-port0
    src: /srv/k58ta/K58V160.BIN
    version: "1.60"

- name: The same file again, whatever the adapter reports
  k58ta.adapter.firmware:
    port: 1
    src: /srv/k58ta/K58V160.BIN
    version: "1.60"
    force: true
'''

RETURN = r'''
before:
  description: The firmware version the adapter reported before the task ("0.00" for an unfinished update).
  returned: always, when the adapter answered
  type: str
  sample: "1.40"
after:
  description: The firmware version the adapter reports after the update.
  returned: when an update ran and the adapter answered again
  type: str
  sample: "1.60"
unfinished:
  description: Whether the adapter's last update had not finished before the task.
  returned: always, when the adapter answered
  type: bool
sent:
  description: Whether any of the file went to the adapter (also on failure).
  returned: always
  type: bool
backup:
  description: The automatic backup of the adapter's settings kept before the update.
  returned: when an update ran on an adapter that was not unfinished
  type: str
  sample: /home/ta/.local/state/k58ta/backups/k58ta-20261216-100401-v1.40-update-ttyUSB0.json
settings_from:
  description:
    - The backup the settings were brought back from with I(keep_settings), also the one kept
      before an earlier, failed update of an unfinished adapter; null when none was.
  returned: when an update ran
  type: str
  sample: /home/ta/.local/state/k58ta/backups/k58ta-20261216-100401-v1.40-update-ttyUSB0.json
stored:
  description: Whether settings brought back were stored in the adapter's non-volatile memory.
  returned: when an update ran
  type: bool
update:
  description:
    - What C(k58ta update --json) did, with the firmware before and after (C(before.firmware),
      C(after.firmware)), the bytes transferred, the
      backup, the dialogs written back (C(keptSettings)), whether stored, and on failure the
      adapter's likely state (C(adapterState)) and C(error).
  returned: when an update ran, also on failure
  type: dict
rc:
  description: The exit status of k58ta (see its manual page).
  returned: failure
  type: int
error_kind:
  description:
    - Why k58ta failed, as its error document names it, for example C(refused), C(noAnswer),
      C(lineLost) or C(updateIncomplete).
  returned: failure, when k58ta said
  type: str
adapter_state:
  description:
    - After a failed update, what the adapter may now be, C(unchanged), C(unfinished) (only an
      update can run; run the task again) or C(unknown).
  returned: when an update failed
  type: str
'''

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.k58ta.adapter.plugins.module_utils.k58ta import (
    ADAPTER_ARGS, ADAPTER_EXCLUSIVE, K58taFailure, k58ta_command, run_k58ta)

# k58ta's exit status for an adapter whose last update did not finish.
UPDATE_ONLY = 4


def same_version(reported, wanted):
    """"1.6" and "1.60" are one version; other texts compare as they are."""
    try:
        return '%.2f' % float(reported) == '%.2f' % float(wanted)
    except (TypeError, ValueError):
        return reported == wanted


def update(module, result):
    command = k58ta_command(module) + ['--json']
    wanted = module.params['version']
    rc, info = run_k58ta(module, command + ['info'], ok_codes=(0, UPDATE_ONLY))
    if info is None:
        raise K58taFailure('k58ta info answered nothing', rc=rc)
    unfinished = bool(info.get('unfinished'))
    result['before'] = info.get('firmware')
    result['unfinished'] = unfinished
    if not unfinished and same_version(info.get('firmware'), wanted) and not module.params['force']:
        return
    result['changed'] = True
    if module.check_mode:
        result['msg'] = 'would update %s from %s to %s' % (
            module.params['device'] or 'the adapter', result['before'], wanted)
        return
    run = command + ['update']
    if module.params['keep_settings']:
        run.append('--keep-settings')
    try:
        rc, done = run_k58ta(module, run + ['--', module.params['src']])
    except K58taFailure as failure:
        report = failure.facts.get('k58ta')
        if isinstance(report, dict) and 'transferred' in report:
            result['update'] = report
            result['sent'] = report['transferred'] > 0 or bool(report.get('after'))
            result['adapter_state'] = report.get('adapterState')
            result['backup'] = report.get('backup')
            if report.get('after'):
                result['after'] = report['after'].get('firmware')
        raise
    if done is None:
        raise K58taFailure('k58ta update answered nothing', rc=rc)
    result['update'] = done
    result['sent'] = True
    result['backup'] = done.get('backup')
    kept = done.get('keptSettings')
    result['settings_from'] = kept.get('from') if isinstance(kept, dict) else None
    result['stored'] = bool(done.get('stored'))
    result['after'] = done['after']['firmware']
    if not same_version(result['after'], wanted):
        raise K58taFailure('after the update the adapter reports firmware %s, not %s'
                           % (result['after'], wanted), rc=rc)


def main():
    argument_spec = dict(ADAPTER_ARGS)
    argument_spec.update(src=dict(type='path', required=True),
                         version=dict(type='str', required=True),
                         keep_settings=dict(type='bool', default=True),
                         force=dict(type='bool', default=False))
    module = AnsibleModule(argument_spec=argument_spec,
                           mutually_exclusive=ADAPTER_EXCLUSIVE,
                           supports_check_mode=True)
    result = dict(changed=False, sent=False)
    failure = None
    try:
        update(module, result)
    except K58taFailure as error:
        failure = error
    if failure:
        result.update(failure.result())
        result['stderr'] = failure.facts.get('stderr', '')
        module.fail_json(msg=failure.msg, **result)
    module.exit_json(**result)


if __name__ == '__main__':
    main()
