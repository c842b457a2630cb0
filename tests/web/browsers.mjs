// The three engines a visitor's browser is built on, each from the
// machine's own packages and on a fresh profile, behind one page API
// (browsers/page.mjs), so that a check is written once: Chromium and
// Firefox ESR through puppeteer-core (browsers/puppeteer.mjs), WebKitGTK
// through WebKitWebDriver (browsers/webkit.mjs); and the test server
// (browsers/server.mjs).
import { launchPuppeteer } from "./browsers/puppeteer.mjs";
import { launchWebKit } from "./browsers/webkit.mjs";

export { serve } from "./browsers/server.mjs";
export { unanswered } from "./browsers/webkit.mjs";

export const engines = ["chromium", "firefox", "webkit"];

// A browser of `engine` on a fresh profile. Options: viewport { width,
// height, deviceScaleFactor }, colorScheme, javaScriptEnabled.
export function launch(engine, options = {}) {
  if (!engines.includes(engine)) {
    throw new Error(`no such engine: ${engine}`);
  }
  return engine === "webkit" ? launchWebKit(options) : launchPuppeteer(engine, options);
}
