// What every group of the page's checks (checks/*.mjs) shares: the run's
// arguments, the list of failures, a page opened in a browser of its own,
// and how a check reads what the page shows. page_test.mjs runs one check.
import { join, resolve } from "node:path";
import { pathToFileURL } from "node:url";
import { launch } from "./browsers.mjs";

export const [engine, check, siteDir, casesFile, screenshotDir] = process.argv.slice(2);

export const failures = [];
export function expectEqual(actual, expected, what) {
  if (actual !== expected) {
    failures.push(`${what}: expected ${JSON.stringify(expected)}, got ${JSON.stringify(actual)}`);
  }
}
// What this engine cannot be asked, said once per check.
const unchecked = new Set();
export function notChecked(what) {
  if (!unchecked.has(what)) {
    unchecked.add(what);
    console.log(`not checked in ${engine}: ${what}`);
  }
}

// Runs first in every served page, before its policy: errors and dialogs
// are kept in the tab's session storage, which outlives a navigation, so
// that every engine shows them, WebKit's driver having no log.
function catchPageErrors() {
  const note = (what) => {
    try {
      const caught = JSON.parse(sessionStorage.getItem("caught-by-test") ?? "[]");
      caught.push(what);
      sessionStorage.setItem("caught-by-test", JSON.stringify(caught));
    } catch {
      // no storage here
    }
  };
  addEventListener("error", (event) => note(`page error: ${event.message}`));
  addEventListener("unhandledrejection", (event) => note(`page error: unhandled ${event.reason}`));
  for (const name of ["alert", "confirm", "prompt"]) {
    window[name] = (message) => note(`a dialog opened: ${message}`);
  }
}
const caughtInPage = (page) => page.evaluate(() => JSON.parse(sessionStorage.getItem("caught-by-test") ?? "[]")).catch(() => []);

// The site, served for the checks that need no host of their own; set by
// page_test.mjs before the check runs.
export let site;
export function useSite(host) {
  site = host;
}

// Opens `url` in a browser of its own, waits until the page is ready (or,
// with `readyAs` "false", has given up; with null, only for the load), runs
// `body` on it, and records page errors, what the page's policy blocked and
// any request beyond the site. `beforePage` runs in the page before any of
// its own scripts; `rewrite` changes the page as served; `blocked` says the
// check means the policy to block something.
export async function withPage(url, body, { options = {}, readyAs = "true", beforePage, rewrite, prepare, blocked = false, host = site } = {}) {
  host.page.firstScript = `(${catchPageErrors})();${beforePage ? `(${beforePage})();` : ""}`;
  host.page.rewrite = rewrite ?? ((text) => text);
  const reportsBefore = host.reports.length;
  const policyMessages = [];
  const browser = await launch(engine, options);
  try {
    const { page } = browser;
    const requests = [];
    page.on("request", (request) => requests.push(request));
    // Firefox gives what the policy blocks as page errors too.
    page.on("pageerror", (message) => (/^Content-Security-Policy/.test(message) ? policyMessages : failures)
      .push(`page error: ${message}`));
    if (prepare) {
      await prepare(page);
    }
    await page.goto(url);
    if (readyAs !== null) {
      await page.waitForSelector(`html[data-ready=${readyAs}]`, { timeout: 10000 });
    }
    await body(page, browser);
    failures.push(...await caughtInPage(page));
    // Without a driver's list of requests, the page's own list of what it loaded.
    if (!page.can.requests) {
      notChecked("the requests the browser makes (its driver has no log): the page's own Resource Timing list instead");
    }
    const seen = page.can.requests ? requests
      : await page.evaluate(() => performance.getEntriesByType("resource").map((entry) => entry.name)).catch(() => []);
    const base = new URL(".", url).href;
    for (const request of seen) {
      if (!request.startsWith(base) && !request.startsWith("data:")) {
        failures.push(`a request beyond the site's own files: ${request}`);
      }
    }
  } finally {
    await browser.close();
  }
  if (!blocked) {
    // A report is sent once the page has met what its policy blocks.
    await new Promise((done) => { setTimeout(done, 100); });
    failures.push(...policyMessages);
    for (const report of host.reports.slice(reportsBefore)) {
      failures.push(`the page's policy blocked: ${report}`);
    }
  }
}

// Fills the three fields and leaves the last one, as a person does, and
// gives the result line's text exactly as the page holds it.
export async function statusFor(page, answers) {
  for (const [index, id] of ["#old-shift", "#ram-freq", "#speedo"].entries()) {
    await page.fill(id, answers[index] ?? "");
  }
  await page.evaluate(() => document.activeElement.blur());
  return page.textContent("#result");
}

// Answers as a failure names them: a long run of one character shortened.
export const shortened = (answers) => JSON.stringify(answers.map((answer) => answer
  .replace(/(.)\1{19,}/gs, (run, character) => `${character}…(${run.length} times)`)));
export const fieldIds = ["old-shift", "ram-freq", "speedo"];
// A field's problem where text follows its number.
export const wholeAnswer = (quoted) => `text after the number: \u201c${quoted}\u201d; a field takes one whole answer, its number alone`;
export const fileUrl = () => pathToFileURL(join(resolve(siteDir), "index.html")).href;

// Everything the page shows of a verdict: each field's problem text and
// mark, the status, the explanation, and whether any verdict or result line
// appears anywhere on the page.
export function pageState(page) {
  return page.evaluate((ids) => {
    const text = (selector) => document.querySelector(selector)?.textContent.trim() ?? "";
    return {
      problems: ids.map((id) => text(`#${id}-problem`)),
      marked: ids.filter((id) => document.getElementById(id)?.getAttribute("aria-invalid") === "true"),
      status: text("#result"),
      explanation: text("#explanation"),
      verdictShown: /Invalid values!|New dvb table shift/.test(document.body.innerText),
    };
  }, fieldIds);
}
