#!/usr/bin/env bash
# Installs what is missing, builds, and runs the main job: a demonstration of the receiver and
# two senders on virtual displays (or, with a desktop, the programs themselves).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
"$root/scripts/build.sh" "$root/build"
if [ -x "$root/scripts/demo.sh" ]; then
    exec "$root/scripts/demo.sh" "$@"
fi
echo "The receiver and sender programs are not built yet; the build and the tests are in place."
echo "Run scripts/test.sh to build and run every test."
