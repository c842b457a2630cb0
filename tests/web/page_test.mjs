// Runs one check of the page in one engine: node page_test.mjs ENGINE CHECK
// SITE_DIR CASES_FILE SCREENSHOT_DIR (ENGINE chromium, firefox or webkit;
// none for a check that drives no browser). The checks are the functions
// that the files of checks/ export; README.md here lists them by group.
import { readdirSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { serve, unanswered } from "./browsers.mjs";
import { check, engine, failures, siteDir, useSite } from "./harness.mjs";

const checksDir = join(dirname(fileURLToPath(import.meta.url)), "checks");
const checks = {};
for (const file of readdirSync(checksDir).filter((name) => name.endsWith(".mjs")).sort()) {
  for (const [name, exported] of Object.entries(await import(pathToFileURL(join(checksDir, file)).href))) {
    if (typeof exported === "function") {
      checks[name] = exported;
    }
  }
}
if (!checks[check]) {
  console.error(`no such check: ${check}`);
  process.exit(2);
}
const site = await serve(siteDir);
useSite(site);
try {
  await checks[check](`${site.url}index.html`);
} catch (error) {
  failures.push(`the check stopped: ${error.stack}`);
} finally {
  site.close();
}
// A request a driver never answered fails the test, even where the check
// got past the error, and is named with the test it stalled.
const testName = engine === "none" ? `web.${check}` : `web.${engine}.${check}`;
failures.push(...unanswered.map((request) => `${testName}: ${request}`));
if (failures.length > 0) {
  console.error([...new Set(failures)].join("\n"));
  process.exit(1);
}
console.log(`${check}: passed`);
