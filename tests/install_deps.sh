#!/usr/bin/env bash
# tools/install-deps.sh on a machine without the packages: as root, through sudo, and with
# neither (it must name the exact command to run). apt-get, sudo, id and dpkg-query are
# stand-ins on a PATH of their own; nothing is installed.
set -u
HERE=$(cd "$(dirname "$0")" && pwd)
SCRIPT="$HERE/../tools/install-deps.sh"
T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT
fails=0; passes=0
expect() {  # expect NAME CONDITION...
    if "${@:2}"; then passes=$((passes+1)); else fails=$((fails+1)); echo "FAIL $1"; sed 's/^/  /' "$T/err" | head -5; fi
}

# bin NAME: a PATH holding the stand-ins for one case; $T/NAME/calls records what ran.
bin() {
    local d="$T/$1"; mkdir -p "$d/bin"; : >"$d/calls"
    ln -s "$(command -v grep)" "$d/bin/grep"
    printf '#!/bin/bash\necho "apt-get $*" >>%q\n' "$d/calls" >"$d/bin/apt-get"
    printf '#!/bin/bash\nif [ -n "${INSTALLED:-}" ]; then echo "install ok installed"; else exit 1; fi\n' >"$d/bin/dpkg-query"
    printf '#!/bin/bash\necho "$UID_STUB"\n' >"$d/bin/id"
    chmod +x "$d/bin/"*
}
run() {  # run NAME UID [INSTALLED]
    UID_STUB=$2 INSTALLED=${3:-} PATH="$T/$1/bin" /bin/bash "$SCRIPT" >"$T/out" 2>"$T/err"
}

bin nosudo
run nosudo 1000; rc=$?
expect "no root, no sudo: fails" test "$rc" -ne 0
expect "no root, no sudo: names the apt-get line with python3" \
    grep -Eq '^  apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends .*python3' "$T/err"
expect "no root, no sudo: installs nothing" test ! -s "$T/nosudo/calls"

bin sudo
printf '#!/bin/bash\necho "sudo $*" >>%q\n' "$T/sudo/calls" >"$T/sudo/bin/sudo"; chmod +x "$T/sudo/bin/sudo"
run sudo 1000; rc=$?
expect "sudo: succeeds" test "$rc" -eq 0
expect "sudo: installs python3 through sudo" grep -Eq '^sudo env DEBIAN_FRONTEND=noninteractive apt-get install .*python3' "$T/sudo/calls"

bin root
run root 0; rc=$?
expect "root: succeeds" test "$rc" -eq 0
expect "root: updates, then installs python3" \
    test "$(cut -d' ' -f1-2 "$T/root/calls" | tr '\n' ' ')" = "apt-get update apt-get install "
expect "root: the list has python3" grep -q ' python3 ' "$T/root/calls"

bin done
run done 1000 yes; rc=$?
expect "all installed: succeeds without apt-get" test "$rc" -eq 0 -a ! -s "$T/done/calls"

echo "$passes passed, $fails failed"
[ "$fails" -eq 0 ]
