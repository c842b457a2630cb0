// How fast and how big the page is, against two references, all served on
// loopback to headless Chromium, each load in a browser of its own on a
// fresh profile, the pages taking turns:
// - the same page saved once it has answered a link, with its scripts taken
//   out (made here from the built page): the soonest this page's own markup
//   and style can show the answer;
// - the bare plain-JavaScript page (bench_baseline.html: three fields from
//   the link, one line), the least a page can do per keystroke.
// Measured:
// - from opening a link to an answer to the answer in the page, to the
//   answer painted (by Element Timing, the same way for every page: each
//   marks the element that holds the answer), and to the browser's own
//   first contentful paint;
// - from a keystroke to the updated line (the page and the bare page). A
//   keystroke's paint waits for the display's next frame, which comes at any
//   time in 16 ms, so it is not timed;
// - the page's own files (without images, and without the licence and
//   notices the worker fetches once the page shows), against 32 KiB.
// Each load is made served as any static host serves it, served
// cross-origin isolated (only an isolated page's clock is finer than
// 100 µs, a tenth of a keystroke's time), and isolated on a slow phone as
// Chromium emulates one: CPU 4x slower, 150 ms round trip, 1.6 Mbit/s
// down; and on that phone again with every file of all three pages sent
// gzip-compressed (level 9), as static hosts send HTML. A benchmark, not a
// test: it prints figures and checks nothing.
// node tests/web/bench.mjs SITE_DIR [LOADS]
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, extname, join, relative } from "node:path";
import { fileURLToPath } from "node:url";
import { constants as zlib, gzipSync } from "node:zlib";
import { launch, serve } from "./browsers.mjs";

const [siteDir, loadsText = "15"] = process.argv.slice(2);
const loads = Number(loadsText);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const fragment = "#old-shift=3&ram-freq=800&speedo=1708";
const slowPhone = {
  cpu: 4,
  network: { latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 0.75e6 / 8 },
};

// The built page, opened at the link and saved once it has answered, with
// every script taken out: what is left is its markup, style and answer.
async function savedPage() {
  const site = await serve(siteDir);
  const browser = await launch("chromium");
  try {
    await browser.page.goto(`${site.url}index.html${fragment}`);
    await browser.page.waitForSelector("html[data-ready=true]");
    return await browser.page.evaluate(() => {
      for (const script of document.querySelectorAll("script")) {
        script.remove();
      }
      return `<!doctype html>\n${document.documentElement.outerHTML}`;
    });
  } finally {
    await browser.close();
    site.close();
  }
}
const savedDir = mkdtempSync(join(tmpdir(), "dvb-shift-saved-"));
writeFileSync(join(savedDir, "index.html"), await savedPage());

// A copy of the files of `dir` (or only those named), each compressed with
// gzip at its strongest level, to be sent with `Content-Encoding: gzip`, as
// a host that compresses ahead of time sends them. Notes each file's size,
// sent and as it is.
const gzipped = [];
function gzippedCopy(name, dir, only) {
  const copy = mkdtempSync(join(tmpdir(), "dvb-shift-gzip-"));
  const sizes = [];
  (function walk(from, to) {
    for (const entry of readdirSync(from, { withFileTypes: true })) {
      if (only && from === dir && !only.includes(entry.name)) {
        continue;
      }
      if (entry.isDirectory()) {
        mkdirSync(join(to, entry.name));
        walk(join(from, entry.name), join(to, entry.name));
      } else {
        const body = readFileSync(join(from, entry.name));
        const sent = gzipSync(body, { level: zlib.Z_BEST_COMPRESSION });
        writeFileSync(join(to, entry.name), sent);
        sizes.push({ path: relative(dir, join(from, entry.name)), size: body.length, sent: sent.length });
      }
    }
  })(dir, copy);
  gzipped.push({ name, sizes });
  return copy;
}
const testsDir = dirname(fileURLToPath(import.meta.url));
const gzipDirs = [gzippedCopy("page", siteDir), gzippedCopy("saved page", savedDir),
  gzippedCopy("bare page", testsDir, ["bench_baseline.html"])];

const isolation = { "cross-origin-opener-policy": "same-origin", "cross-origin-embedder-policy": "require-corp" };
const timesOf = (name, url, typed) => ({ name, url, typed, toResult: [], toPainted: [], toFirstPaint: [], toStatus: [] });
const servings = [];
const gzip = { "content-encoding": "gzip" };
for (const [serving, headers, throttle, dirs] of [["as hosted", {}, null], ["isolated", isolation, null],
  ["isolated, on a slow phone", isolation, slowPhone],
  ["isolated, on a slow phone, gzip-compressed", { ...isolation, ...gzip }, slowPhone, gzipDirs]]) {
  const [pageDir, savedPageDir, bareDir] = dirs ?? [siteDir, savedDir, testsDir];
  const servers = [await serve(pageDir, headers), await serve(savedPageDir, headers), await serve(bareDir, headers)];
  servings.push({
    serving,
    throttle,
    servers,
    pages: [timesOf("page", `${servers[0].url}index.html${fragment}`, true),
      timesOf("saved page", `${servers[1].url}index.html${fragment}`, false),
      timesOf("bare page", `${servers[2].url}bench_baseline.html${fragment}`, true)],
  });
}

// Runs before the page's own scripts: notes when the result line first
// holds text, in milliseconds from the start of the navigation, and from
// then on when it next changes after a key goes down; and when the answer
// is painted, by Element Timing.
function watchStatus() {
  let keyDown;
  document.addEventListener("keydown", () => { keyDown = performance.now(); }, true);
  new MutationObserver(() => {
    const text = document.getElementById("result")?.textContent ?? "";
    if (window.benchShown === undefined && text !== "") {
      window.benchShown = performance.now();
      window.benchText = text;
    } else if (keyDown !== undefined && window.benchKeyToStatus === undefined && text !== window.benchText) {
      window.benchKeyToStatus = performance.now() - keyDown;
    }
  }).observe(document, { childList: true, characterData: true, subtree: true });
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) {
      if (entry.identifier === "answer" && window.benchPainted === undefined) {
        window.benchPainted = entry.renderTime || entry.startTime;
      }
    }
  }).observe({ type: "element", buffered: true });
}

async function measure(target, throttle) {
  // Element Timing and the slow phone's emulation are Chromium's own.
  const browser = await launch("chromium");
  try {
    const { page } = browser;
    await page.raw.evaluateOnNewDocument(watchStatus);
    if (throttle) {
      await page.raw.emulateCPUThrottling(throttle.cpu);
      await page.raw.emulateNetworkConditions({ download: throttle.network.downloadThroughput,
        upload: throttle.network.uploadThroughput, latency: throttle.network.latency });
    }
    await page.goto(target.url);
    await page.waitForFunction(() => window.benchPainted !== undefined, null, { timeout: 20000 });
    target.toResult.push(await page.evaluate(() => window.benchShown));
    target.toPainted.push(await page.evaluate(() => window.benchPainted));
    target.toFirstPaint.push(await page.waitForFunction(() => performance.getEntriesByName("first-contentful-paint")[0]?.startTime));
    if (target.typed) {
      await page.focus("#old-shift");
      await page.keyboard.press("End");
      await page.keyboard.press("0");
      await page.waitForFunction(() => window.benchKeyToStatus !== undefined, null, { timeout: 5000 });
      target.toStatus.push(await page.evaluate(() => window.benchKeyToStatus));
    }
  } finally {
    await browser.close();
  }
}

try {
  for (let load = 0; load < loads; load += 1) {
    for (const { pages, throttle } of servings) {
      for (const target of load % 2 === 0 ? pages : [...pages].reverse()) {
        await measure(target, throttle);
      }
    }
  }
} finally {
  servings.flatMap(({ servers }) => servers).forEach((server) => server.close());
  for (const dir of [savedDir, ...gzipDirs]) {
    rmSync(dir, { recursive: true, force: true });
  }
}

const row = (what, measured, against, key, digits) => console.log(`  ${what}: page ${median(measured[key]).toFixed(digits)} ms, `
  + `${against.name} ${median(against[key]).toFixed(digits)} ms, page/${against.name} ${(median(measured[key]) / median(against[key])).toFixed(2)}`);
console.log(`headless Chromium, loopback, ${loads} loads each in a fresh profile, taking turns; medians`);
for (const { serving, pages: [page, saved, bare] } of servings) {
  console.log(`served ${serving}:`);
  for (const against of [saved, bare]) {
    row("link to answer in the page", page, against, "toResult", 2);
    row("link to answer painted", page, against, "toPainted", 2);
    row("link to first contentful paint", page, against, "toFirstPaint", 2);
  }
  row("keystroke to updated line", page, bare, "toStatus", 3);
}

// The site's size as it is sent: every file but the images.
const images = new Set([".svg", ".png", ".ico", ".jpg", ".webp"]);
const files = [];
(function walk(dir) {
  for (const entry of readdirSync(dir, { withFileTypes: true })) {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) {
      walk(path);
    } else if (!images.has(extname(entry.name))) {
      files.push({ path: path.slice(siteDir.length).replace(/^\//, ""), size: statSync(path).size });
    }
  }
})(siteDir);
// The licence and notices go with the page for whoever passes it on; no
// browser asks for them to show it, and the worker fetches them for
// offline only once the page shows.
const notices = new Set(["LICENSE", "NOTICES.txt"]);
const listed = (list) => list.map((file) => `${file.path} ${file.size}`).join(", ");
const bytesOf = (list) => list.reduce((sum, file) => sum + file.size, 0);
const pageFiles = files.filter((file) => !notices.has(file.path));
const total = bytesOf(pageFiles);
console.log(`the page's own files, without images: ${total} bytes (${listed(pageFiles)})`);
console.log(`against 32 KiB: ${total} / 32768 = ${(total / 32768).toFixed(2)}`);
const noticeFiles = files.filter((file) => notices.has(file.path));
console.log(`beside them, its licence and notices: ${bytesOf(noticeFiles)} bytes (${listed(noticeFiles)})`);
console.log("gzip-compressed at level 9, bytes sent (of bytes as they are):");
for (const { name, sizes } of gzipped) {
  const shown = sizes.filter((file) => !images.has(extname(file.path)));
  const sum = (key) => shown.reduce((total, file) => total + file[key], 0);
  console.log(`  ${name}${name === "page" ? " without images" : ""}: ${sum("sent")} (of ${sum("size")}) `
    + `(${shown.map((file) => `${file.path} ${file.sent}`).join(", ")})`);
}
