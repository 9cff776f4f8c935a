#!/usr/bin/env bash
# Times what a user sees: real X key events to changed pixels on screen, for
# the built editor and for the peer editors FeatherPad and Mousepad, each
# under one private Xvfb with openbox. Installs what is missing
# (bench/setup-peers.sh) and builds only its own small X tool; the editor
# must be built already (build/larkspire-editor, or --editor PATH).
#   bench/keys-to-screen.sh [--runs N] [--browser-off] [--editor PATH] [--json FILE] [--help]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/setup-peers.sh"
exec python3 "$here/keys-to-screen" "$@"
