#!/usr/bin/env bash
# Installs the npm tools of the web side's tests (the OpenAPI linter, the
# JSON Schema validator, the TypeScript checker) into build/node-tools/,
# exactly as scripts/node-tools/package-lock.json records them (npm ci),
# never globally. Skipped when that folder already holds this lock's install.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source=$root/scripts/node-tools
target=$root/build/node-tools

command -v node >/dev/null && command -v npm >/dev/null ||
  { echo "node-tools: node and npm are missing (bash scripts/setup.sh installs them)" >&2; exit 1; }
# @redocly/cli takes Node.js 20.19 or later.
node -e 'const [a, b] = process.versions.node.split(".").map(Number); process.exit(a > 20 || (a === 20 && b >= 19) ? 0 : 1)' ||
  { echo "node-tools: Node.js $(node --version) is too old: 20.19 or later is needed" >&2; exit 1; }

if cmp -s "$source/package-lock.json" "$target/installed-lock.json" && [[ -d $target/node_modules ]]; then
  echo "node-tools: installed in build/node-tools"
  exit 0
fi
echo "node-tools: installing $(node -p 'Object.entries(require(process.argv[1]).devDependencies).map(([n, v]) => n + "@" + v).join(", ")' "$source/package.json") into build/node-tools"
rm -rf "$target"
mkdir -p "$target"
cp "$source/package.json" "$source/package-lock.json" "$target/"
# npm's cache and logs stay inside build/ too.
npm ci --prefix "$target" --cache "$target/.npm-cache" --no-audit --no-fund --loglevel=error
cp "$source/package-lock.json" "$target/installed-lock.json"
echo "node-tools: installed"
