#!/usr/bin/env bash
# Fails when a tracked C or C++ file differs from what the repository's .clang-format makes of it.
# Mend with: git ls-files '*.cpp' '*.h' '*.c' | xargs clang-format -i
set -euo pipefail
cd "$(dirname "$0")/.."
if ! git ls-files -z '*.cpp' '*.h' '*.c' | xargs -0 clang-format --dry-run --Werror 2>/tmp/rr-format.$$; then
  grep -E '^[^ ].*error:' /tmp/rr-format.$$ | cut -d: -f1 | sort -u | sed 's/^/format: differs: /'
  rm -f /tmp/rr-format.$$
  echo "format: run clang-format -i on the files above"
  exit 1
fi
rm -f /tmp/rr-format.$$
echo "format: every file matches .clang-format"
