// Puts the core's WebAssembly module into core.js, as base64 in place of its
// marker: a page opened from disk may not fetch a file beside it.
// node embed_core.mjs CORE_JS CORE_WASM OUTPUT
import { readFileSync, writeFileSync } from "node:fs";

const [script, wasm, output] = process.argv.slice(2);
const marker = '"@DVB_SHIFT_CORE_WASM@"';
const source = readFileSync(script, "utf8");
if (!source.includes(marker)) {
  throw new Error(`${script} has no ${marker}`);
}
const bytes = readFileSync(wasm).toString("base64");
writeFileSync(output, source.replace(marker, `"${bytes}"`));
