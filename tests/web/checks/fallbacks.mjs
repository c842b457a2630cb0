// A browser without WebAssembly or JavaScript, and text browsers, which
// run no script: a clear message, the tables, and no form that would
// never answer.
import { spawnSync } from "node:child_process";
import { join, resolve } from "node:path";
import { expectEqual, failures, fileUrl, pageState, siteDir, withPage } from "../harness.mjs";

// A browser without WebAssembly gets a clear message instead of a form,
// naming the cause: WebAssembly turned off, blocked by the site's policy,
// or the script that carries the core not run.
export async function without_webassembly(url) {
  const cases = [
    { why: "WebAssembly turned off", cause: /turned off/, beforePage: () => { delete globalThis.WebAssembly; } },
    {
      why: "a policy without wasm-unsafe-eval",
      cause: /policy .*blocks WebAssembly/,
      rewrite: (text) => text.replace(" 'wasm-unsafe-eval'", ""),
    },
    {
      // The page is one file: what can go wrong is its core's script not
      // running, here refused by a policy that no longer allows it.
      why: "the core's script refused",
      cause: /script that carries the core did not run/,
      rewrite: (text) => text.replace(/script-src 'sha256-[^']+' /, "script-src "),
    },
  ];
  for (const c of cases) {
    await withPage(url, async (page) => {
      expectEqual(await page.isVisible("#no-wasm"), true, `${c.why}: the message is shown`);
      const message = (await page.textContent("#no-wasm")).replace(/\s+/g, " ");
      expectEqual(c.cause.test(message), true, `${c.why}: the message names the cause (${message})`);
      expectEqual(await page.isVisible("#answers"), false, `${c.why}: the form is hidden`);
      const state = await pageState(page);
      expectEqual(state.status, "", `${c.why}: empty status`);
      expectEqual(state.verdictShown, false, `${c.why}: no verdict`);
    }, { readyAs: "false", beforePage: c.beforePage, rewrite: c.rewrite, blocked: c.rewrite !== undefined });
  }
}

// With JavaScript off the page says that it needs it, shows no verdict,
// and no form that would never answer; the tables are still there to read.
export async function without_javascript(url) {
  for (const where of [url, fileUrl()]) {
    await withPage(where, async (page) => {
      expectEqual(await page.count("noscript"), 1, "one noscript element");
      if (await page.count("noscript") === 1) {
        expectEqual(await page.isVisible("noscript"), true, `${where}: the noscript line is shown`);
        expectEqual(/needs JavaScript/.test(await page.innerText("noscript")), true, `${where}: it says the page needs JavaScript`);
      }
      const state = await pageState(page);
      expectEqual(state.verdictShown, false, `${where}: no verdict`);
      expectEqual(state.status, "", `${where}: empty status`);
      // Nothing that looks as if it would answer.
      expectEqual(await page.count("input, #result, #details"), 0, `${where}: no field, result or details`);
      expectEqual(await page.count("#tables table"), 2, `${where}: the two tables`);
      expectEqual(await page.isVisible("#tables-heading"), true, `${where}: the tables' heading shown`);
    }, { options: { javaScriptEnabled: false }, readyAs: null });
  }
}

// Drives no browser: run once, as web.text_browsers, not in each engine.
export const inNoEngine = ["text_browsers"];

// Text browsers run no script: they show the tables and the line that
// the page needs JavaScript, and no form, term or sentence left dangling.
export async function text_browsers() {
  const file = join(resolve(siteDir), "index.html");
  for (const [browser, args] of [["w3m", ["-dump", "-T", "text/html", file]], ["lynx", ["-dump", "-nolist", file]]]) {
    const run = spawnSync(browser, args, { encoding: "utf8" });
    if (run.status !== 0) {
      failures.push(`${browser} did not run (${run.error?.message ?? run.stderr}): apt-get install ${browser}`);
      continue;
    }
    const text = run.stdout.replace(/\s+/g, " ");
    for (const shown of ["needs JavaScript", "adds 25 to the voltage", "Old DVB table", "New DVB table", "2933 800 775 750", "2933 950 925 900"]) {
      expectEqual(text.includes(shown), true, `${browser}: shows ${shown}`);
    }
    for (const hidden of ["Enter old dvb shift", "____", "[ ", "Band", "Process id 0 (speedo", "cannot use it here", "Each field takes"]) {
      expectEqual(text.includes(hidden), false, `${browser}: shows no ${hidden}`);
    }
  }
}
