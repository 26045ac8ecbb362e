#!/usr/bin/env bash
# Checks that every C++ file of the tree is formatted as the committed .clang-format says;
# names the files that are not and exits 1. Fix them with: clang-format -i FILE...
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"
if ! command -v clang-format >/dev/null; then
  echo "riverpop: clang-format is missing (scripts/setup.sh installs it)" >&2
  exit 1
fi
files=()
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  # Tracked files and new ones not yet added, as they are in the working tree.
  while IFS= read -r -d '' f; do
    [ -f "$f" ] && files+=("$f")
  done < <(git ls-files -z --cached --others --exclude-standard -- '*.cpp' '*.h')
else
  while IFS= read -r -d '' f; do files+=("$f"); done < <(
    find src tests bench fuzz \( -name '*.cpp' -o -name '*.h' \) -print0)
fi
[ ${#files[@]} -eq 0 ] && exit 0
report="$(printf '%s\0' "${files[@]}" |
  xargs -0 -n 16 -P "$(nproc)" clang-format --dry-run -Werror 2>&1 || true)"
bad="$(grep -oE '^[^:]+:[0-9]+:[0-9]+: error' <<<"$report" | cut -d: -f1 | sort -u || true)"
if [ -n "$bad" ]; then
  echo "riverpop: these files are not formatted as .clang-format says:" >&2
  sed 's/^/  /' <<<"$bad" >&2
  echo "riverpop: fix them with: clang-format -i $(tr '\n' ' ' <<<"$bad")" >&2
  exit 1
fi
if [ -n "$report" ]; then
  # clang-format failed on something other than formatting (a file it cannot read).
  echo "$report" >&2
  exit 1
fi
