// node answers_match_openapi.mjs OPENAPI_JSON RECORDS_DIR
// Holds every answer the card service's HTTP tests received (the records the
// test fixture writes, one JSON line per answer) to the API description:
// its status must be one the description gives for that method and path, its
// headers those the description requires, its content type one of that
// answer's, and its body (or every event of a stream) valid against the
// schema. Prints how many answers, and how many distinct ones, were checked.
import { readFileSync, readdirSync } from "node:fs";
import { join } from "node:path";
import { createRequire } from "node:module";

const require = createRequire(import.meta.url);
const Ajv2020 = require("ajv/dist/2020").default;

const [documentPath, recordsDir] = process.argv.slice(2);
const doc = JSON.parse(readFileSync(documentPath, "utf8"));

const ajv = new Ajv2020({ strict: false, allErrors: true });
ajv.addFormat("int32", { type: "number", validate: (n) => Number.isInteger(n) && n >= -(2 ** 31) && n < 2 ** 31 });

// A "#/..." reference of the description, followed.
const pointer = (ref) => ref.slice(2).split("/").map((p) => p.replace(/~1/g, "/").replace(/~0/g, "~"));
const resolve = (node) => {
  while (node && node.$ref) node = pointer(node.$ref).reduce((at, key) => at[key], doc);
  return node;
};
// A schema of the description with its references put in place, and a
// string that carries JSON (contentSchema) taken as that JSON's schema: the
// data of an event is checked once it has been parsed.
const decoded = (schema) => {
  if (Array.isArray(schema)) return schema.map(decoded);
  if (!schema || typeof schema !== "object") return schema;
  if (schema.$ref) return decoded(resolve(schema));
  if (schema.contentMediaType === "application/json" && schema.contentSchema) return decoded(schema.contentSchema);
  return Object.fromEntries(Object.entries(schema).map(([k, v]) => [k, decoded(v)]));
};
const validators = new Map();
const validator = (schema) => {
  const key = JSON.stringify(schema);
  if (!validators.has(key)) validators.set(key, ajv.compile(decoded(schema)));
  return validators.get(key);
};

// The events of a stream that came whole (a stream is cut off by the test).
function streamItems(text) {
  const blocks = text.replace(/\r\n?/g, "\n").split("\n\n");
  blocks.pop();
  const items = [];
  for (const block of blocks) {
    const item = {};
    const data = [];
    for (const line of block.split("\n")) {
      if (line === "" || line.startsWith(":")) continue;
      const colon = line.indexOf(":");
      const name = colon < 0 ? line : line.slice(0, colon);
      const value = colon < 0 ? "" : line.slice(colon + 1).replace(/^ /, "");
      if (name === "data") data.push(value);
      else if (name === "retry") item.retry = Number(value);
      else item[name] = value;
    }
    if (data.length) item.data = JSON.parse(data.join("\n"));
    if (Object.keys(item).length) items.push(item);
  }
  return items;
}

function check(record) {
  const [method = "", target = ""] = record.request.split(" ");
  const path = target.replace(/^http:\/\/[^/?#]*/i, "").replace(/[?#].*$/, "") || "/";
  const operation = doc.paths[path]?.[method.toLowerCase()];
  const answers = operation ? operation.responses : doc["x-answers-to-any-request"];
  const where = operation ? `${method} ${path}` : `${method} ${path} (no such operation)`;
  const answer = resolve(answers[String(record.status)]);
  if (!answer) return [`${where}: status ${record.status} is not one the description gives`];
  const problems = [];
  for (const [name, header] of Object.entries(answer.headers ?? {})) {
    const described = resolve(header);
    const value = record.headers[name.toLowerCase()];
    if (value === undefined) {
      if (described.required) problems.push(`${where} ${record.status}: header ${name} is missing`);
    } else if (!validator(described.schema)(value)) {
      problems.push(`${where} ${record.status}: header ${name}: "${value}" is not as described`);
    }
  }
  // The CORS grant goes to the request's own origin, and to no request without one.
  const granted = record.headers["access-control-allow-origin"];
  if (granted !== undefined && granted !== record.origin) {
    problems.push(`${where} ${record.status}: Access-Control-Allow-Origin ${granted} for origin ${record.origin}`);
  }
  const contentType = record.headers["content-type"];
  if (!answer.content) {
    if (contentType !== undefined || record.body !== "") problems.push(`${where} ${record.status}: a body where none is described`);
    return problems;
  }
  const mediaType = (contentType ?? "").split(";")[0].trim().toLowerCase();
  const media = answer.content[mediaType];
  if (!media) return [...problems, `${where} ${record.status}: content type "${contentType}" is not described`];
  try {
    const values = media.itemSchema ? streamItems(record.body) : [JSON.parse(record.body)];
    const validate = validator(media.itemSchema ?? media.schema);
    for (const value of values) {
      if (!validate(value)) {
        problems.push(`${where} ${record.status}: ${JSON.stringify(value)}: ${ajv.errorsText(validate.errors)}`);
      }
    }
  } catch (e) {
    problems.push(`${where} ${record.status}: the body is not JSON: ${e.message}`);
  }
  return problems;
}

const records = readdirSync(recordsDir)
  .filter((name) => name.endsWith(".jsonl"))
  .flatMap((name) => readFileSync(join(recordsDir, name), "utf8").split("\n").filter(Boolean).map((line) => JSON.parse(line)));
if (records.length === 0) {
  console.error(`no answers recorded in ${recordsDir}: run the card service's tests first`);
  process.exit(1);
}
const problems = new Set();
const distinct = new Set();
const seen = new Set();
for (const record of records) {
  for (const problem of check(record)) problems.add(problem);
  const [method, target] = record.request.split(" ");
  distinct.add(JSON.stringify([method, target, record.status, record.headers["content-type"], record.body]));
  seen.add(`${method} ${target} ${record.status}`);
}
const described = Object.entries(doc.paths).flatMap(([path, item]) =>
  Object.entries(item).flatMap(([method, op]) => Object.keys(op.responses).map((s) => `${method.toUpperCase()} ${path} ${s}`)));
const unseen = described.filter((answer) => !seen.has(answer));
console.log(`${records.length} answers checked against ${documentPath}, ${distinct.size} distinct;` +
            ` ${described.length - unseen.length} of the ${described.length} answers described were seen`);
if (unseen.length) console.log(`described, not seen in these tests: ${unseen.join(", ")}`);
for (const problem of problems) console.error(`not as described: ${problem}`);
process.exit(problems.size ? 1 : 0);
