// node declarations_match_client.mjs CLIENT_JS DECLARATIONS_D_TS
// The declarations must declare what the module exports, no more and no
// less: its values (const, class, function), each class's methods, and the
// members that an instance of each class holds.
import { readFileSync } from "node:fs";
import { pathToFileURL } from "node:url";

const [clientPath, declarationsPath] = process.argv.slice(2);
const client = await import(pathToFileURL(clientPath).href);
const text = readFileSync(declarationsPath, "utf8").replace(/\/\*[\s\S]*?\*\/|\/\/.*$/gm, "");

const problems = [];
const compare = (what, found, declared) => {
  const missing = [...found].filter((n) => !declared.has(n));
  const extra = [...declared].filter((n) => !found.has(n));
  if (missing.length) problems.push(`${what}: not declared: ${missing.join(", ")}`);
  if (extra.length) problems.push(`${what}: declared, not in the module: ${extra.join(", ")}`);
};

const declaredValues = new Set([...text.matchAll(/^export declare (?:const|class|function) (\w+)/gm)].map((m) => m[1]));
compare("exports", new Set(Object.keys(client)), declaredValues);

// The body of a declared class: its members, one a line at the first level.
const classBody = (name) => {
  const start = text.search(new RegExp(`export declare class ${name}\\b`));
  let depth = 0;
  let i = text.indexOf("{", start);
  const from = i + 1;
  for (; i < text.length; ++i) {
    if (text[i] === "{") ++depth;
    if (text[i] === "}" && --depth === 0) break;
  }
  let body = "";
  depth = 0;
  for (const c of text.slice(from, i)) {
    if ("{(".includes(c) && depth++ === 0) body += c;
    else if ("})".includes(c) && --depth === 0) body += c;
    else if (depth === 0) body += c;
  }
  return body;
};
// An instance made by the module, as a page makes one.
const instances = { CardService: () => new client.CardService(), CardServiceError: () => new client.CardServiceError("busy", "m") };
for (const [name, value] of Object.entries(client)) {
  if (typeof value !== "function") continue;
  const body = classBody(name);
  const declaredMethods = new Set([...body.matchAll(/^\s*(\w+)\s*\(\)\s*:/gm)].map((m) => m[1]));
  const declaredFields = new Set([...body.matchAll(/^\s*(?:readonly\s+)?(\w+)\s*\??\s*:/gm)].map((m) => m[1]));
  const methods = new Set(Object.getOwnPropertyNames(value.prototype).filter((n) => n !== "constructor"));
  compare(`${name}'s methods`, methods, declaredMethods);
  if (!instances[name]) {
    problems.push(`${name}: this check does not know how to make one`);
    continue;
  }
  const instance = instances[name]();
  const fields = new Set(Object.keys(instance));
  if (instance instanceof Error) fields.add("name").add("message");
  compare(`${name}'s members`, fields, new Set([...declaredFields].filter((n) => !declaredMethods.has(n)).concat(instance instanceof Error ? ["message"] : [])));
}
if (problems.length) {
  for (const problem of problems) console.error(`${declarationsPath}: ${problem}`);
  process.exit(1);
}
console.log(`${declarationsPath} declares the ${Object.keys(client).length} exports of ${clientPath} and their members`);
