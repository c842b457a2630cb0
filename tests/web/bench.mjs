// How fast the page is, in headless Chromium on this machine: from navigation
// to the first result, and from a keystroke to the updated status. A
// benchmark, not a test: it prints figures and checks nothing.
// node tests/web/bench.mjs SITE_DIR [RUNS]
import { join, resolve } from "node:path";
import { pathToFileURL } from "node:url";
import { launch } from "./chromium.mjs";

const [siteDir, runsText = "20"] = process.argv.slice(2);
const runs = Number(runsText);
const browser = await launch();
const { page } = browser;
const url = pathToFileURL(join(resolve(siteDir), "index.html")).href;
const median = (values) => values.sort((a, b) => a - b)[Math.floor(values.length / 2)];

const toResult = [];
const toStatus = [];
for (let run = 0; run < runs; run += 1) {
  await page.goto(url);
  await page.waitForSelector("html[data-ready=true]");
  toResult.push(await page.evaluate(() => performance.now()));
  toStatus.push(await page.evaluate(() => new Promise((done) => {
    const field = document.getElementById("ram-freq");
    const status = document.querySelector("[role=status]");
    const observer = new MutationObserver(() => { observer.disconnect(); done(performance.now() - start); });
    observer.observe(status, { childList: true, characterData: true, subtree: true });
    document.getElementById("old-shift").value = "3";
    document.getElementById("speedo").value = "1708";
    field.value = "800";
    const start = performance.now();
    field.dispatchEvent(new Event("input"));
  })));
}
await browser.close();
console.log(`navigation to first result: median ${median(toResult).toFixed(1)} ms over ${runs} loads`);
console.log(`keystroke to updated status: median ${median(toStatus).toFixed(2)} ms`);
