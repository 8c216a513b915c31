#!/usr/bin/env bash
# The committed scenes, clips, materials and star budgets are what the generators make from
# the layouts and course files, and everything they write is declared by the sources.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v python3 >/dev/null; then
    echo "content_scenes: python3 is not installed; the generated scenes are not compared" >&2
    exit 0
fi
python3 tools/make_scenes.py --check
