#!/usr/bin/env python3
"""Checks every k58ta --json document the tests kept against its schema.

Each record in FOLDER holds the arguments of one k58ta run, its exit status
and what it printed on standard output. The document must be one JSON value
that its command's schema accepts, a failure must carry its error object with
the same exit status, and every schema must have met at least one document.
"""
import json
import os
import sys
import warnings

import jsonschema
from jsonschema.exceptions import best_match

# Debian 12's jsonschema has only RefResolver; later ones warn of it.
warnings.filterwarnings('ignore', category=DeprecationWarning)

COMMANDS = {'show', 'backup', 'restore', 'apply', 'diff', 'store', 'reset', 'charges', 'log',
            'info', 'ports', 'backups', 'update', 'updates', 'history'}
VALUED = {'--port', '--device', '--trace', '--speed', '--adapter'}
# diff: 1 says the adapter differs from the file, which is no failure.
NOT_FAILURES = {'diff': {0, 1}}


def command_of(args):
    skip = False
    for arg in args:
        if skip:
            skip = False
        elif arg == '--':
            return None
        elif arg in VALUED:
            skip = True
        elif arg in COMMANDS:
            return arg
    return None


def load_schemas(folder):
    schemas = {}
    for name in sorted(os.listdir(folder)):
        if name.endswith('.schema.json'):
            with open(os.path.join(folder, name), encoding='utf-8') as f:
                schemas[name[:-len('.schema.json')]] = json.load(f)
    return schemas


def check(record, schemas, resolver_store):
    """The faults of one record, as words; none when it is sound."""
    args, status, out = record['args'], record['exitStatus'], record['stdout']
    if any(a in ('--help', '-h', '--version') for a in args) and status == 0:
        return [], None
    command = command_of(args)
    try:
        document = json.loads(out)
    except ValueError as e:
        return ['standard output is not one JSON document (%s): %r' % (e, out[:200])], command
    name = command if command else 'error'
    schema = schemas[name]
    resolver = jsonschema.RefResolver.from_schema(schema, store=resolver_store)
    validator = jsonschema.Draft202012Validator(schema, resolver=resolver)
    faults = []
    for e in validator.iter_errors(document):
        # Of a document that is neither its command's nor the error document,
        # what keeps it from being the command's.
        if e.context:
            e = best_match(c for c in e.context if c.schema_path and c.schema_path[0] == 0) or e
        faults.append('%s: %s' % ('/'.join(str(p) for p in e.absolute_path) or '(document)',
                                  e.message))
    error = document.get('error') if isinstance(document, dict) else None
    if status in NOT_FAILURES.get(command, {0}):
        if error is not None:
            faults.append('exit status %d, yet an error object: %r' % (status, error))
    elif not isinstance(error, dict):
        faults.append('exit status %d without an error object' % status)
    elif error.get('exitStatus') != status:
        faults.append('exit status %d, the error object says %r' % (status, error.get('exitStatus')))
    return faults, name


def error_only(out):
    document = json.loads(out)
    return isinstance(document, dict) and list(document) == ['error']


def main():
    folder, schema_folder = sys.argv[1], sys.argv[2]
    schemas = load_schemas(schema_folder)
    store = {s['$id']: s for s in schemas.values()}
    met = set()
    bad = 0
    records = sorted(n for n in os.listdir(folder) if n.endswith('.json'))
    for name in records:
        with open(os.path.join(folder, name), encoding='utf-8') as f:
            record = json.load(f)
        faults, schema = check(record, schemas, store)
        if schema:
            met.add(schema)
        if not faults and schema and record['exitStatus'] != 0 and error_only(record['stdout']):
            met.add('error')
        for fault in faults:
            bad += 1
            print('%s (k58ta %s, exit %d): %s' % (name, ' '.join(record['args']),
                                                 record['exitStatus'], fault))
    unmet = sorted(set(schemas) - {'common'} - met)
    if unmet:
        bad += 1
        print('no document met the schemas of: %s' % ', '.join(unmet))
    print('%d documents checked against %d schemas, %d faults' % (len(records), len(schemas), bad))
    return 1 if bad or not records else 0


if __name__ == '__main__':
    sys.exit(main())
