#!/usr/bin/env bash
# The committed scenes, clips, materials and star budgets are what the generators make from
# the layouts and course files, and everything they write is declared by the sources.
set -euo pipefail
cd "$(dirname "$0")/.."
python3 tools/make_scenes.py --check
