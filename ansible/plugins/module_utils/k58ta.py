# -*- coding: utf-8 -*-
# What both modules share: the options that name the adapter, the k58ta
# command line they build, and reading its JSON.
# MIT License (see the package's copyright file)

from __future__ import absolute_import, division, print_function

__metaclass__ = type

import json

# The options that say which adapter and which k58ta.
ADAPTER_ARGS = dict(
    port=dict(type='int', choices=list(range(1, 10))),
    device=dict(type='str'),
    executable=dict(type='path'),
)
ADAPTER_EXCLUSIVE = [('port', 'device')]


class K58taFailure(Exception):
    """k58ta failed; `facts` go into the task's result."""

    def __init__(self, msg, **facts):
        super(K58taFailure, self).__init__(msg)
        self.msg = msg
        self.facts = facts

    def result(self):
        """The exit status and the kind of failure, for fail_json."""
        result = dict(rc=self.facts.get('rc'))
        if self.facts.get('kind'):
            result['error_kind'] = self.facts['kind']
        return result


def k58ta_command(module):
    """k58ta with the adapter's option, as a list for run_command."""
    program = module.params['executable'] or module.get_bin_path('k58ta', required=True)
    command = [program]
    if module.params['port'] is not None:
        command.append('--port=%d' % module.params['port'])
    elif module.params['device']:
        # One argument, so that a device name can never read as an option.
        command.append('--device=%s' % module.params['device'])
    return command


def run_k58ta(module, command, ok_codes=(0,)):
    """Runs k58ta; (exit code, its JSON document or None).

    Any other exit code raises K58taFailure with k58ta's own message from
    standard error, its exit code, the document it wrote, if any, and the
    kind of failure that document names.
    """
    rc, out, err = module.run_command(command, check_rc=False)
    document = None
    if out.strip():
        try:
            document = json.loads(out)
        except ValueError:
            raise K58taFailure('k58ta did not answer with JSON: %s' % out.strip()[:200],
                               rc=rc, stderr=err)
    if rc not in ok_codes:
        message = err.strip() or 'k58ta ended with exit status %d' % rc
        # Every failing command's document names the kind under "error".
        error = document.get('error') if isinstance(document, dict) else None
        kind = error.get('kind') if isinstance(error, dict) else None
        raise K58taFailure(message, rc=rc, stderr=err, k58ta=document, kind=kind)
    return rc, document
