#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Reads every #include of the program's sources and fails on one that points
up the layers (base <- platform <- core <- gui <- app), or up the order of the
core's subfolders, on Qt in a layer that must build without it, and on the
forwarder reaching past the hand-over record and client."""
import pathlib
import re
import sys

ROOT = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else '.').resolve()

# Rank of each layer; a file may include its own rank and those below.
LAYERS = [
    ('base/', 0, False),
    ('platform/dbus/', 2, True),
    ('platform/', 1, False),
    ('core/', 3, False),
    ('gui/', 4, True),
    ('app/', 5, True),
]
# The forwarder uses the layers below the core and the hand-over record and client.
FORWARDER_ALLOWED = ('base/', 'platform/linux/', 'core/handover/HandOverRecord.h',
                     'core/handover/HandOverClient.h')
FORWARDER_ALLOWED_PLATFORM_HEADERS = re.compile(r'^platform/[A-Za-z]+\.h$')

# The core's subfolders, bottom first: a core file may include its own
# subfolder and those before it.
CORE_ORDER = ['rpc', 'tls', 'downloads', 'handover', 'status', 'engine', 'settings', 'schedule', 'upnp']
# Includes against that order still in the tree, as (file, include).
CORE_SUBFOLDER = re.compile(r'^core/([^/]+)/')

OURS = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SYSTEM = re.compile(r'^\s*#\s*include\s+<([^>]+)>')


def layer_of(path):
    for prefix, rank, qt in LAYERS:
        if path.startswith(prefix):
            return prefix, rank, qt
    return None


def core_problem(rel, target):
    """What is wrong with a core file's include of another core file, if anything."""
    own = CORE_SUBFOLDER.match(rel)
    theirs = CORE_SUBFOLDER.match(target)
    if not own or not theirs:
        return None
    for folder in (own.group(1), theirs.group(1)):
        if folder not in CORE_ORDER:
            return f'core/{folder}/ is not in the order of the core\'s subfolders'
    if CORE_ORDER.index(theirs.group(1)) > CORE_ORDER.index(own.group(1)):
        return (f'core/{own.group(1)}/ includes "{target}" of a subfolder above it, '
                f'core/{theirs.group(1)}/')
    return None


def problems_in(rel, text):
    found = []
    own = layer_of(rel)
    for number, line in enumerate(text.splitlines(), 1):
        where = f'{rel}:{number}'
        ours = OURS.match(line)
        if ours:
            target = ours.group(1)
            if rel.startswith('forwarder/'):
                allowed = (target.startswith('forwarder/') or target.startswith(FORWARDER_ALLOWED)
                           or FORWARDER_ALLOWED_PLATFORM_HEADERS.match(target))
                if not allowed:
                    found.append(f'{where}: the forwarder includes "{target}"')
                continue
            theirs = layer_of(target)
            if own and theirs and theirs[1] > own[1]:
                found.append(f'{where}: {own[0]} includes "{target}" of the layer above, {theirs[0]}')
            elif own and theirs is None and not target.startswith(own[0]):
                found.append(f'{where}: "{target}" is in no layer')
            elif problem := core_problem(rel, target):
                found.append(f'{where}: {problem}')
            continue
        system = SYSTEM.match(line)
        if system and own and not own[2] and re.match(r'Q[A-Za-z]+$|Qt[A-Za-z]*/', system.group(1)):
            found.append(f'{where}: {own[0]} must build without Qt but includes <{system.group(1)}>')
    return found


def main():
    problems = []
    for folder in ('base', 'platform', 'core', 'gui', 'app', 'forwarder'):
        for path in sorted((ROOT / folder).rglob('*')):
            if path.suffix in ('.h', '.cpp'):
                rel = path.relative_to(ROOT).as_posix()
                problems += problems_in(rel, path.read_text(encoding='utf-8'))
    for problem in problems:
        print(problem)
    print(f'{len(problems)} include(s) against the layers')
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
