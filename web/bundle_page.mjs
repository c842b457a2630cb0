// Writes the page as one file: the stylesheet and the two scripts of its
// template put inline, the core's WebAssembly module carried in core.js as
// base64, and the Content-Security-Policy allowing exactly those inline
// pieces by their SHA-256. One file opens as fast as a page can (a fresh
// browser asks nothing more before the first result) and works from disk,
// where a page may not fetch a file beside it.
// node bundle_page.mjs WEB_DIR CORE_WASM OUTPUT
import { createHash } from "node:crypto";
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";

const [webDir, wasm, output] = process.argv.slice(2);
const read = (name) => readFileSync(join(webDir, name), "utf8");

function replaceOnce(text, marker, replacement) {
  const at = text.indexOf(marker);
  if (at < 0 || text.indexOf(marker, at + 1) >= 0) {
    throw new Error(`the template must hold ${marker} exactly once`);
  }
  return text.slice(0, at) + replacement + text.slice(at + marker.length);
}

function inline(tag, content) {
  if (content.includes(`</${tag}`)) {
    throw new Error(`an inline ${tag} may not hold </${tag}`);
  }
  return `<${tag}>${content}</${tag}>`;
}

const hashOf = (content) => `'sha256-${createHash("sha256").update(content).digest("base64")}'`;

const core = replaceOnce(read("core.js"), '"@DVB_SHIFT_CORE_WASM@"', `"${readFileSync(wasm).toString("base64")}"`);
const scripts = [core, read("page.js")];
const style = read("style.css");

let page = read("index.html");
page = replaceOnce(page, '<link rel="stylesheet" href="style.css">', inline("style", style));
page = replaceOnce(page, '<script src="core.js"></script>', inline("script", scripts[0]));
page = replaceOnce(page, '<script src="page.js"></script>', inline("script", scripts[1]));
page = replaceOnce(page, "@SCRIPT_HASHES@", scripts.map(hashOf).join(" "));
page = replaceOnce(page, "@STYLE_HASHES@", hashOf(style));
writeFileSync(output, page);
