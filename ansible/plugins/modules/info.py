# -*- coding: utf-8 -*-
# An Ansible module: Ansible runs it with the managed host's Python (no shebang).
# MIT License (see the package's copyright file)

from __future__ import absolute_import, division, print_function

__metaclass__ = type

DOCUMENTATION = r'''
---
module: info
short_description: What a K-58TA terminal adapter is and how it is set
description:
  - Reads the adapter's settings once (C(k58ta show --json)) and returns them under
    C(adapter), with the firmware version, the product name and the version of C(k58ta),
    for reports and C(when) conditions; C(register) the task's result to use them.
  - An adapter whose last firmware update did not finish (it reports version 0.00 and can
    do nothing but an update) is reported as such, with C(unfinished) true, instead of
    failing the task; M(k58ta.adapter.firmware) brings it back.
  - On request (I(gather)) also reads the call charges and the communication log, and
    returns the months of the adapter's history kept on the managed host, all in the same
    session as the settings (C(k58ta show --json --charges --log --history)), with one
    identification and one open port. The charges and the log read go into that history too.
  - Sends nothing that changes the adapter.
  - Sets no facts; M(ansible.builtin.set_fact) makes facts of the result where a later
    play needs them.
version_added: "1.60.0"
author:
  - k58ta developers
options:
  gather:
    description:
      - What to read besides the settings, C(charges) and C(log), and C(history), the months
        of charges kept on the managed host (C(k58ta history)). An unfinished adapter has
        none of them to give; they are then left out.
    type: list
    elements: str
    choices: [charges, log, history]
    default: []
extends_documentation_fragment:
  - k58ta.adapter.adapter
  - ansible.builtin.action_common_attributes
attributes:
  check_mode:
    support: full
  diff_mode:
    support: none
  platform:
    platforms: posix
requirements:
  - k58ta 1.60 or later on the managed host
'''

EXAMPLES = r'''
- name: What the adapter has
  k58ta.adapter.info:
    device: /dev/ttyUSB0
  register: ta

- name: Only adapters with the new firmware
  ansible.builtin.debug:
    msg: "{{ inventory_hostname }} has firmware {{ ta.adapter.firmware }}"
  when: ta.adapter.firmware is version('1.60', '>=')

- name: An inventory with the charges and the log, unfinished adapters included
  k58ta.adapter.info:
    device: /dev/ttyUSB0
    gather: [charges, log]
  register: ta

- name: The months kept of each adapter, as rows for a report
  k58ta.adapter.info:
    device: /dev/ttyUSB0
    gather: [charges, history]
  register: ta

- name: Adapters an interrupted update left unfinished
  ansible.builtin.debug:
    msg: "{{ inventory_hostname }} needs its firmware update again"
  when: ta.adapter.unfinished

- name: The TEL1 ring signal of each adapter
  ansible.builtin.debug:
    msg: "{{ ta.adapter.registers['$A8'].shown }}"
'''

RETURN = r'''
adapter:
  description: The adapter and its settings.
  returned: success
  type: complex
  contains:
    firmware:
      description: The firmware version; "0.00" for an unfinished update.
      type: str
      sample: "1.60"
    unfinished:
      description:
        - Whether the adapter's last firmware update did not finish; it can then do nothing
          but an update, and C(settings) and C(registers) are empty.
      type: bool
    version_text:
      description: The adapter's answer to ATI3.
      type: str
      sample: ROM Version V1.60
    product_name:
      description: The adapter's answer to ATI4.
      type: str
      sample: QNT MILTO K-58TA
    k58ta_version:
      description: The version of k58ta that read them.
      type: str
      sample: "1.60"
    settings:
      description: Every setting as C(k58ta show --json) gives it (register, setting in the dialogs' words, kind, value, shown).
      type: list
      elements: dict
    registers:
      description: The same settings by register.
      type: dict
    charges:
      description:
        - The call charges as C(k58ta charges --json) gives them, per port (C(tel1), C(tel2), C(data),
          each with C(last) and C(accumulated)) and in C(total), in whole yen as integers; a charge the
          adapter gives as no whole number is null.
      returned: when I(gather) has C(charges) and the adapter is not unfinished
      type: dict
      sample: {"unit": "yen", "ports": {"tel1": {"port": "ＴＥＬ１ポート", "last": 10, "accumulated": 1200}}, "total": 2020}
    log:
      description: The communication log, one record a line.
      returned: when I(gather) has C(log) and the adapter is not unfinished
      type: list
      elements: str
    history:
      description:
        - The months of the adapter's history on the managed host, oldest first, as
          C(k58ta history --json) gives them (C(month), C(tel1), C(tel2), C(data), C(total) in
          whole yen, C(readings)); what was read in this session is in it.
      returned: when I(gather) has C(history) and the adapter is not unfinished
      type: list
      elements: dict
      sample: [{"month": "2026-12", "tel1": 1200, "tel2": 300, "data": 0, "total": 1500, "readings": 31}]
rc:
  description: The exit status of k58ta (see its manual page).
  returned: failure
  type: int
  sample: 3
error_kind:
  description:
    - Why k58ta failed, as its error document names it, for example C(noAdapter), C(refused),
      C(noAnswer) or C(lineLost) (see C(man k58ta), JSON OUTPUT).
  returned: failure, when k58ta said
  type: str
  sample: noAdapter
'''

import re

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.k58ta.adapter.plugins.module_utils.k58ta import (
    ADAPTER_ARGS, ADAPTER_EXCLUSIVE, K58taFailure, k58ta_command, run_k58ta)


def k58ta_version(module, program):
    # GNU style: "k58ta 1.60" on one line.
    rc, out, err = module.run_command([program, '--version'], check_rc=False)
    match = re.match(r'k58ta (\S+)\s*$', out)
    if rc != 0 or not match:
        raise K58taFailure('k58ta --version: %s' % (err.strip() or out.strip()), rc=rc)
    return match.group(1)


# k58ta's exit status for an adapter whose last update did not finish.
UPDATE_ONLY = 4


def gather(module):
    command = k58ta_command(module)
    version = k58ta_version(module, command[0])
    wanted = module.params['gather']
    extras = [flag for item, flag in (('charges', '--charges'), ('log', '--log'),
                                      ('history', '--history')) if item in wanted]
    # Everything in one session: the identification's silence is paid once.
    rc, shown = run_k58ta(module, command + ['show', '--json'] + extras,
                          ok_codes=(0, UPDATE_ONLY))
    if rc == UPDATE_ONLY:
        # No settings to read; what it is, it still says.
        rc, info = run_k58ta(module, command + ['info', '--json'], ok_codes=(UPDATE_ONLY,))
        return dict(firmware=info['firmware'],
                    unfinished=True,
                    version_text=info['version'],
                    product_name=info['productName'],
                    k58ta_version=version,
                    settings=[],
                    registers={})
    adapter = dict(firmware=shown['firmware'],
                   unfinished=False,
                   version_text=shown['version'],
                   product_name=shown['productName'],
                   k58ta_version=version,
                   settings=shown['entries'],
                   registers=dict((entry['register'], entry) for entry in shown['entries']))
    if 'charges' in wanted:
        adapter['charges'] = dict(shown['charges'], unit='yen')
    if 'log' in wanted:
        adapter['log'] = shown['log']['lines']
    if 'history' in wanted:
        adapter['history'] = shown['history']['months']
    return adapter


def main():
    argument_spec = dict(ADAPTER_ARGS)
    argument_spec.update(gather=dict(type='list', elements='str',
                                     choices=['charges', 'log', 'history'],
                                     default=[]))
    module = AnsibleModule(argument_spec=argument_spec,
                           mutually_exclusive=ADAPTER_EXCLUSIVE,
                           supports_check_mode=True)
    failure = None
    adapter = None
    try:
        adapter = gather(module)
    except K58taFailure as error:
        failure = error
    if failure:
        module.fail_json(msg=failure.msg, **failure.result())
    module.exit_json(changed=False, adapter=adapter)


if __name__ == '__main__':
    main()
