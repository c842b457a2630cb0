// Writes the page as one file: the stylesheet and the two scripts of its
// template put inline, minified; the core's WebAssembly module carried in
// core.js deflated, as base64; the two DVB tables as the
// core gives them (through core.js, run here as the page runs it); and the
// Content-Security-Policy allowing exactly the inline pieces by their
// SHA-256. One file opens as fast as a page can (a fresh browser asks
// nothing more before the first result) and works from disk, where a page
// may not fetch a file beside it.
// The page opens with its notice, in a comment: dvb-shift's copyright and
// licence and those of the runtime code its core holds, which go wherever
// the page goes, alone or not.
// node bundle_page.mjs WEB_DIR CORE_WASM NOTICE ESBUILD OUTPUT
import { spawnSync } from "node:child_process";
import { createHash } from "node:crypto";
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import vm from "node:vm";
import { deflateRawSync } from "node:zlib";

const [webDir, wasm, noticeFile, esbuild, output] = process.argv.slice(2);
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

// What a browser does not read goes: esbuild minifies each script and the
// stylesheet, which halves them. The comment that asks V8 to compile a
// script's functions at once stays its first line.
const compileAtOnce = "//# allFunctionsCalledOnLoad";
function minified(source, loader, name) {
  const run = spawnSync(esbuild, ["--minify", `--loader=${loader}`, "--log-level=warning"], { input: source, encoding: "utf8" });
  if (run.status !== 0) {
    throw new Error(`${name}: esbuild failed: ${run.error?.message ?? run.stderr}`);
  }
  const text = run.stdout.trimEnd();
  return source.startsWith(`${compileAtOnce}\n`) ? `${compileAtOnce}\n${text}` : text;
}
const minifiedScript = (source, name) => {
  const script = minified(source, "js", name);
  new vm.Script(script, { filename: name }); // still JavaScript
  return script;
};

const hashOf = (content) => `'sha256-${createHash("sha256").update(content).digest("base64")}'`;

// The module deflated, which halves what the page carries of it; the
// page's own inflate.js must give back every byte, or the build stops.
const wasmBytes = readFileSync(wasm);
const packedWasm = deflateRawSync(wasmBytes, { level: 9 });
const coreWithWasm = replaceOnce(replaceOnce(read("core.js"), '"@DVB_SHIFT_CORE_WASM@"', `"${packedWasm.toString("base64")}"`),
  '"@DVB_SHIFT_CORE_WASM_SIZE@"', String(wasmBytes.length));

// The tables as the page shows them, from the core itself: drawn here once
// rather than by the page at every visit.
const escape = (text) => text.replace(/[&<>"]/g, (c) => `&#${c.charCodeAt(0)};`);
function tableHtml(title, rows) {
  const head = ["From (MHz)", "Process id 0", "Process id 1", "Process id 2"]
    .map((text) => `<th scope="col">${escape(text)}</th>`).join("");
  const body = rows.map((row) => `<tr><th scope="row">${escape(row.fromMhz)}</th>`
    + row.voltages.map((voltage) => `<td>${voltage}</td>`).join("") + "</tr>").join("\n");
  return `<table><caption>${escape(title)}</caption><thead><tr>${head}</tr></thead>\n<tbody>\n${body}\n</tbody></table>`;
}
const context = vm.createContext({ window: {}, atob, TextDecoder, TextEncoder, WebAssembly, Uint8Array });
vm.runInContext(read("inflate.js"), context);
if (!Buffer.from(context.inflateRaw(packedWasm, wasmBytes.length)).equals(wasmBytes)) {
  throw new Error("inflate.js does not give back the module that was deflated");
}
vm.runInContext(coreWithWasm, context);
const { oldTable, newTable } = context.window.dvbShiftCore.load().tables();
// inflate.js goes in core.js's script, which alone calls it.
const scripts = [minifiedScript(`${coreWithWasm}\n${read("inflate.js")}`, "core.js"), minifiedScript(read("page.js"), "page.js")];
const tables = [["Old DVB table", oldTable], ["New DVB table", newTable]]
  .map(([title, rows]) => tableHtml(title, rows)).join("\n");
const style = minified(read("style.css"), "css", "style.css");

let page = read("index.html");
page = replaceOnce(page, '<link rel="stylesheet" href="style.css">', inline("style", style));
page = replaceOnce(page, '<script src="core.js"></script>', inline("script", scripts[0]));
page = replaceOnce(page, '<script src="page.js"></script>', inline("script", scripts[1]));
page = replaceOnce(page, '<div class="tables" id="tables"></div>', `<div class="tables" id="tables">\n${tables}\n</div>`);
page = page.replace(/<!--[\s\S]*?-->\n?/g, ""); // comments are for the template's readers
const notice = readFileSync(noticeFile, "utf8").trim();
if (notice === "" || notice.includes("--")) {
  throw new Error(`${noticeFile} is empty or holds "--", which would end its comment`);
}
page = replaceOnce(page, "<!doctype html>\n", `<!doctype html>\n<!--\n${notice}\n-->\n`);
page = replaceOnce(page, "@SCRIPT_HASHES@", scripts.map(hashOf).join(" "));
page = replaceOnce(page, "@STYLE_HASHES@", hashOf(style));
writeFileSync(output, page);
