#!/usr/bin/env bash
# client_package_test.sh TARBALL VERSION SCRATCH TYPED_PAGE TSC
# Installs the web client's npm package into an empty folder as a project
# would (offline: the package has no dependencies, so nothing is fetched),
# imports it in node, and type-checks the typed example page against the
# declarations the package itself carries.
set -euo pipefail
tarball=$1 version=$2 scratch=$3 page=$4 tsc=$5

fail() { echo "client_package_test: $*" >&2; exit 1; }

[[ -f $tarball ]] || fail "no $tarball (cmake --build --target web_client_package makes it)"
rm -rf "$scratch"
mkdir -p "$scratch/app"
cd "$scratch/app"
echo '{"name": "an-application", "private": true, "type": "module"}' >package.json
npm install --offline --no-audit --no-fund --loglevel=error --cache "$scratch/npm-cache" "$tarball" >/dev/null ||
  fail "npm install $tarball failed"

installed=$(node -p 'require("./node_modules/citizencard-client/package.json").version')
[[ $installed == "$version" ]] || fail "the package's version is $installed, the project's $version"
node --input-type=module -e '
  import { CardService, CardServiceError, DEFAULT_URL } from "citizencard-client";
  import description from "citizencard-client/openapi.json" with { type: "json" };
  const service = new CardService();
  if (service.url !== DEFAULT_URL || typeof service.readCard !== "function") throw new Error("CardService is not the client");
  if (!(new CardServiceError("busy", "m") instanceof Error)) throw new Error("CardServiceError is no Error");
  if (!description.paths["/v1/card"]) throw new Error("the API description lacks /v1/card");
' || fail "the installed package does not import as the client"

# The typed page, resolved through the installed package's "types".
cp "$page/page.ts" .
cat >tsconfig.json <<'JSON'
{ "compilerOptions": { "strict": true, "noEmit": true, "target": "es2022", "module": "esnext",
    "moduleResolution": "bundler", "lib": ["es2022", "dom"], "types": [] }, "files": ["page.ts"] }
JSON
"$tsc" -p tsconfig.json || fail "the typed page does not check against the installed package's declarations"
echo "client_package_test: $(basename "$tarball") installs offline, imports in node and types the example page"
