# -*- coding: utf-8 -*-
# An Ansible module: Ansible runs it with the managed host's Python (no shebang).
# MIT License (see the package's copyright file)

from __future__ import absolute_import, division, print_function

__metaclass__ = type

DOCUMENTATION = r'''
---
module: info
short_description: Facts about a K-58TA terminal adapter and its settings
description:
  - Reads the adapter's settings once (C(k58ta show --json)) and returns them as facts,
    with the firmware version, the product name and the version of C(k58ta), for
    reports and C(when) conditions.
  - Sends nothing that changes the adapter.
version_added: "1.60.0"
author:
  - k58ta developers
extends_documentation_fragment:
  - k58ta.adapter.adapter
  - ansible.builtin.action_common_attributes
  - ansible.builtin.action_common_attributes.facts
attributes:
  check_mode:
    support: full
  diff_mode:
    support: none
  facts:
    support: full
  platform:
    platforms: posix
requirements:
  - k58ta 1.60 or later on the managed host
'''

EXAMPLES = r'''
- name: What the adapter has
  k58ta.adapter.info:
    device: /dev/ttyUSB0

- name: Only adapters with the new firmware
  ansible.builtin.debug:
    msg: "{{ inventory_hostname }} has firmware {{ k58ta.firmware }}"
  when: k58ta.firmware is version('1.60', '>=')

- name: The TEL1 ring signal of each adapter
  ansible.builtin.debug:
    msg: "{{ k58ta.registers['$A8'].shown }}"
'''

RETURN = r'''
ansible_facts:
  description: Facts under the name C(k58ta).
  returned: always
  type: complex
  contains:
    k58ta:
      description: The adapter and its settings.
      type: complex
      contains:
        firmware:
          description: The firmware version.
          type: str
          sample: "1.60"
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


def gather(module):
    command = k58ta_command(module)
    version = k58ta_version(module, command[0])
    rc, shown = run_k58ta(module, command + ['show', '--json'])
    return dict(firmware=shown['firmware'],
                version_text=shown['ati3'],
                product_name=shown['ati4'],
                k58ta_version=version,
                settings=shown['entries'],
                registers=dict((entry['register'], entry) for entry in shown['entries']))


def main():
    module = AnsibleModule(argument_spec=dict(ADAPTER_ARGS),
                           mutually_exclusive=ADAPTER_EXCLUSIVE,
                           supports_check_mode=True)
    failure = None
    facts = None
    try:
        facts = gather(module)
    except K58taFailure as error:
        failure = error
    if failure:
        module.fail_json(msg=failure.msg, rc=failure.facts.get('rc'))
    module.exit_json(changed=False, ansible_facts=dict(k58ta=facts))


if __name__ == '__main__':
    main()
