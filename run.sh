#!/usr/bin/env bash
# Installs what is needed, builds, and starts the program. When no database is
# configured yet, it is pointed at a demo database made from the test fixtures.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target Molvarin gravar-configuracao-demo molvarin_resources
demo=build/bin/demo.fdb
[ -f "$demo" ] || tests/fixtures/make-database.sh "$PWD/$demo"
build/bin/gravar-configuracao-demo build/bin "$PWD/$demo"
exec build/bin/Molvarin "$@"
