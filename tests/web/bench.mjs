// How fast and how big the page is, against the least a page could be
// (bench_baseline.html: three fields from the link, one line), both served
// on loopback to headless Chromium, each load in a browser of its own on a
// fresh profile, the two pages taking turns:
// - from opening a link to an answer to the result in the page, to the
//   result painted, and to the browser's own first contentful paint, which
//   also counts raster and compositing but is rounded to 4 ms unless the
//   page is isolated;
// - from a keystroke to the updated status. A keystroke's paint waits for
//   the display's next frame, which comes at any time in 16 ms, so it is
//   not timed;
// - the site's bytes without its images, against 32 KiB.
// Every load is made twice, served as any static host serves it and served
// cross-origin isolated: only an isolated page's clock is finer than
// 100 µs, which is a tenth of a keystroke's time. A benchmark, not a test:
// it prints figures and checks nothing.
// node tests/web/bench.mjs SITE_DIR [LOADS]
import { readdirSync, statSync } from "node:fs";
import { dirname, extname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { launch, serve } from "./chromium.mjs";

const [siteDir, loadsText = "21"] = process.argv.slice(2);
const loads = Number(loadsText);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const fragment = "#old-shift=3&ram-freq=800&speedo=1708";

const isolation = { "cross-origin-opener-policy": "same-origin", "cross-origin-embedder-policy": "require-corp" };
const timesOf = (url) => ({ url, toResult: [], toPainted: [], toFirstPaint: [], toStatus: [] });
const servings = [];
for (const [serving, headers] of [["as hosted", {}], ["isolated", isolation]]) {
  const site = await serve(siteDir, headers);
  const fixtures = await serve(dirname(fileURLToPath(import.meta.url)), headers);
  servings.push({
    serving,
    servers: [site, fixtures],
    pages: [timesOf(`${site.url}index.html${fragment}`), timesOf(`${fixtures.url}bench_baseline.html${fragment}`)],
  });
}

// Runs before the page's own scripts: notes when the status first holds
// text, in milliseconds from the start of the navigation, and from then on
// when it next changes after a key goes down; and when the first frame that
// shows the result has been painted: a frame's callbacks run just before it
// is laid out and painted, and a message posted from one is taken only after.
function watchStatus() {
  let keyDown;
  document.addEventListener("keydown", () => { keyDown = performance.now(); }, true);
  new MutationObserver(() => {
    const text = document.getElementById("result")?.textContent ?? "";
    if (window.benchShown === undefined && text !== "") {
      window.benchShown = performance.now();
      window.benchText = text;
      requestAnimationFrame(() => {
        const channel = new MessageChannel();
        channel.port1.onmessage = () => { window.benchPainted = performance.now(); };
        channel.port2.postMessage(null);
      });
    } else if (keyDown !== undefined && window.benchKeyToStatus === undefined && text !== window.benchText) {
      window.benchKeyToStatus = performance.now() - keyDown;
    }
  }).observe(document, { childList: true, characterData: true, subtree: true });
}

async function measure(target) {
  const browser = await launch();
  try {
    const { page } = browser;
    await page.addInitScript(watchStatus);
    await page.goto(target.url);
    await page.waitForFunction(() => window.benchPainted !== undefined, null, { timeout: 20000 });
    target.toResult.push(await page.evaluate(() => window.benchShown));
    target.toPainted.push(await page.evaluate(() => window.benchPainted));
    const firstPaint = await page.waitForFunction(() => performance.getEntriesByName("first-contentful-paint")[0]?.startTime);
    target.toFirstPaint.push(await firstPaint.jsonValue());
    await page.focus("#old-shift");
    await page.keyboard.press("End");
    await page.keyboard.press("0");
    await page.waitForFunction(() => window.benchKeyToStatus !== undefined, null, { timeout: 5000 });
    target.toStatus.push(await page.evaluate(() => window.benchKeyToStatus));
  } finally {
    await browser.close();
  }
}

try {
  for (let load = 0; load < loads; load += 1) {
    for (const { pages } of servings) {
      for (const target of load % 2 === 0 ? pages : [...pages].reverse()) {
        await measure(target);
      }
    }
  }
} finally {
  servings.flatMap(({ servers }) => servers).forEach((server) => server.close());
}

const row = (what, a, b, digits) => console.log(`  ${what}: page ${a.toFixed(digits)} ms, `
  + `baseline ${b.toFixed(digits)} ms, page/baseline ${(a / b).toFixed(2)}`);
console.log(`headless Chromium, loopback, ${loads} loads each in a fresh profile, taking turns; medians`);
for (const { serving, pages: [page, baseline] } of servings) {
  console.log(`served ${serving}:`);
  row("link to result in the page", median(page.toResult), median(baseline.toResult), 2);
  row("link to result painted", median(page.toPainted), median(baseline.toPainted), 2);
  row("link to first contentful paint", median(page.toFirstPaint), median(baseline.toFirstPaint), 2);
  row("keystroke to updated status", median(page.toStatus), median(baseline.toStatus), 3);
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
const total = files.reduce((sum, file) => sum + file.size, 0);
console.log(`site without images: ${total} bytes (${files.map((file) => `${file.path} ${file.size}`).join(", ")})`);
console.log(`against 32 KiB: ${total} / 32768 = ${(total / 32768).toFixed(2)}`);
