#!/usr/bin/env bash
# The game's folders reach each other only downward. From the ground up:
#   state; audio, services; ride; props, energy; gameplay, menus
# A folder includes its own files and lower floors only, never a floor above it nor a
# sibling on its own floor; the engine layer (platform/) includes no game folder at all.
# Fails with one line per include that breaks the order.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v python3 >/dev/null; then
    echo "include_floors: python3 is not installed; the include order is not checked" >&2
    exit 0
fi
python3 - <<'PY'
import os, re, sys, tempfile

FLOOR = {'state': 0, 'audio': 1, 'services': 1, 'ride': 2, 'props': 3, 'energy': 3,
         'gameplay': 4, 'menus': 4}
INCLUDE = re.compile(r'\s*#\s*include\s*[<"]([^>"]+)[>"]')


def violations(src):
    out = []
    for owner in list(FLOOR) + ['platform']:
        for root, _, files in os.walk(os.path.join(src, owner)):
            for name in sorted(files):
                path = os.path.join(root, name)
                with open(path, errors='ignore') as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        target = m.group(1)
                        if target.startswith('.'):  # relative: resolve against the file
                            target = os.path.relpath(os.path.normpath(os.path.join(root, target)), src)
                        top = target.split('/')[0]
                        if top not in FLOOR or top == owner:
                            continue
                        if owner == 'platform':
                            why = 'the engine layer includes no game folder'
                        elif FLOOR[top] > FLOOR[owner]:
                            why = f'{top}/ is a floor above {owner}/'
                        elif FLOOR[top] == FLOOR[owner]:
                            why = f'{top}/ is a sibling of {owner}/ on its floor'
                        else:
                            continue
                        out.append(f'{os.path.relpath(path, src)}:{number}: includes "{m.group(1)}": {why}')
    return out


# The check itself: a small tree with one include of each kind.
with tempfile.TemporaryDirectory() as t:
    cases = {'ride/A.cpp': '#include "state/S.h"\n#include "ride/B.h"\n#include "gameplay/G.h"\n',
             'props/P.cpp': '#include <energy/E.h>\n#include "../ride/B.h"\n',
             'menus/M.h': '#include "../gameplay/G.h"\n', 'platform/X.cpp': '#include "state/S.h"\n'}
    for rel, text in cases.items():
        os.makedirs(os.path.join(t, os.path.dirname(rel)), exist_ok=True)
        with open(os.path.join(t, rel), 'w') as f:
            f.write(text)
    got = sorted(v.split(':')[0] + ':' + v.split(':')[1] for v in violations(t))
    want = ['menus/M.h:1', 'platform/X.cpp:1', 'props/P.cpp:1', 'ride/A.cpp:3']
    if got != want:
        print(f'include_floors: the check itself is broken: found {got}, expected {want}')
        sys.exit(1)

found = violations('src')
for v in found:
    print(v)
print(f'{len(found)} includes break the floor order')
sys.exit(1 if found else 0)
PY
