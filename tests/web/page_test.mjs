// Drives the page in one engine (Chromium, Firefox or WebKit, the first
// argument) and checks one thing, named by the second; then the site
// folder, the dialogue cases (from the console's own case table) and the
// folder for screenshots. What an engine cannot be asked is said in the
// output, and what can be checked there instead is.
import { spawnSync } from "node:child_process";
import { cpSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { createRequire } from "node:module";
import { launch, serve } from "./browsers.mjs";

const [engine, check, siteDir, casesFile, screenshotDir] = process.argv.slice(2);
const require = createRequire(import.meta.url);

const failures = [];
function expectEqual(actual, expected, what) {
  if (actual !== expected) {
    failures.push(`${what}: expected ${JSON.stringify(expected)}, got ${JSON.stringify(actual)}`);
  }
}
// What this engine cannot be asked, said once per check.
const unchecked = new Set();
function cannot(what) {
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

// The site, served for the checks that need no host of their own.
let site;

// Opens `url` in a browser of its own, waits until the page is ready (or,
// with `readyAs` "false", has given up; with null, only for the load), runs
// `body` on it, and records page errors, what the page's policy blocked and
// any request beyond the site (and `elsewhere`, a site the check goes to). `beforePage` runs in the page before any of
// its own scripts; `rewrite` changes the page as served; `blocked` says the
// check means the policy to block something.
async function withPage(url, body, { options = {}, readyAs = "true", beforePage, rewrite, prepare, blocked = false, host = site, elsewhere } = {}) {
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
      cannot("the requests the browser makes (its driver has no log): the page's own Resource Timing list instead");
    }
    const seen = page.can.requests ? requests
      : await page.evaluate(() => performance.getEntriesByType("resource").map((entry) => entry.name)).catch(() => []);
    const base = new URL(".", url).href;
    for (const request of seen) {
      if (!request.startsWith(base) && !request.startsWith("data:") && !(elsewhere && request.startsWith(elsewhere))) {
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

// Runs before the page's own scripts: counts each change to the page
// (element, text or attribute) made once it has been parsed.
function countWritesOnceParsed() {
  let parsed = false;
  window.writesOnceParsed = 0;
  const observer = new MutationObserver((records) => {
    window.writesOnceParsed += parsed ? records.length : 0;
  });
  observer.observe(document, { attributes: true, childList: true, characterData: true, subtree: true });
  document.addEventListener("DOMContentLoaded", () => {
    observer.takeRecords();
    parsed = true;
  });
}

// Fills the three fields and leaves the last one, as a person does, and
// gives the result line's text exactly as the page holds it.
async function statusFor(page, answers) {
  for (const [index, id] of ["#old-shift", "#ram-freq", "#speedo"].entries()) {
    await page.fill(id, answers[index] ?? "");
  }
  await page.evaluate(() => document.activeElement.blur());
  return page.textContent("#result");
}

const hexText = (hex) => Buffer.from(hex, "hex").toString("latin1");
// Answers as a failure names them: a long run of one character shortened.
const named = (answers) => JSON.stringify(answers.map((answer) => answer
  .replace(/(.)\1{19,}/gs, (run, character) => `${character}…(${run.length} times)`)));
const fieldIds = ["old-shift", "ram-freq", "speedo"];
// A field's problem where text follows its number.
const wholeAnswer = (quoted) => `text after the number: \u201c${quoted}\u201d; a field takes one whole answer, its number alone`;
const fileUrl = () => pathToFileURL(join(resolve(siteDir), "index.html")).href;

// Everything the page shows of a verdict: each field's problem text and
// mark, the status, the explanation, and whether any verdict or result line
// appears anywhere on the page.
function pageState(page) {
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

// How long typing must pause before the page shows a new problem and says
// the verdict, as page.js has it; and a wait that outlasts it.
const pauseMs = 1000;
const afterPause = pauseMs + 400;
const sleep = (page, ms) => page.evaluate((wait) => new Promise((done) => setTimeout(done, wait)), ms);
// Waits, up to `ms`, for `test` (run in the page with `arg`) to hold; gives
// whether it did.
async function waitUntil(page, test, arg, ms) {
  for (const end = Date.now() + ms; !(await page.evaluate(test, arg)); await sleep(page, 50)) {
    if (Date.now() > end) {
      return false;
    }
  }
  return true;
}

// Starts a record, in the page, of each keystroke that reached a field and
// of each text the live region and the fields' problems came to hold, with
// its time: window.timeline, as { what, text, at }.
function recordTimeline(page) {
  return page.evaluate((ids) => {
    window.timeline = [];
    const note = (what, text) => window.timeline.push({ what, text, at: performance.now() });
    document.addEventListener("input", () => note("key", ""), true);
    for (const element of [document.querySelector("[role=status]"), ...ids.map((id) => document.getElementById(`${id}-problem`))]) {
      new MutationObserver(() => note(element.id, element.textContent))
        .observe(element, { childList: true, characterData: true, subtree: true });
    }
  }, fieldIds);
}
// What the live region has said since the record started: each text it came to hold.
const saidSoFar = (page) => page.evaluate(() => window.timeline
  .filter(({ what, text }) => what === document.querySelector("[role=status]").id && text !== "").map(({ text }) => text));

// The page as a screen reader reads it through: every text not hidden from
// assistive technology (a text clipped to nothing, as a live region is, is
// still read); and as select-all and copy takes it.
const readThrough = (page) => page.evaluate(() => {
  const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  const texts = [];
  while (walker.nextNode()) {
    const element = walker.currentNode.parentElement;
    if (!element.closest("[aria-hidden=true], script, noscript") && element.checkVisibility({ visibilityProperty: true })) {
      texts.push(walker.currentNode.data);
    }
  }
  return texts.join("");
});
// A no-break space is copied as a plain space by Firefox, as itself by the
// others: compared as a plain space.
const copied = (page) => page.evaluate(() => {
  getSelection().selectAllChildren(document.body);
  const text = getSelection().toString();
  getSelection().removeAllRanges();
  return text.replace(/\u00a0/g, " ");
});
const timesIn = (text, part) => text.split(part).length - 1;

const checks = {
  // Every console case whose answers stand one to a line, typed one to a field.
  async dialogue_cases(url) {
    const cases = JSON.parse(readFileSync(casesFile, "utf8"));
    let typed = 0;
    await withPage(url, async (page) => {
      for (const c of cases) {
        const lines = hexText(c.input).split("\n");
        if (lines.at(-1) === "") {
          lines.pop();
        }
        if (lines.length !== 3) {
          continue;
        }
        typed += 1;
        const answers = lines.map((line) => line.replace(/\r$/, ""));
        const expected = hexText(c.result).replace(/\n$/, "");
        expectEqual(await statusFor(page, answers), expected, c.name);
      }
    });
    if (typed < 20) {
      failures.push(`only ${typed} cases had one answer a line`);
    }
    console.log(`${typed} dialogue cases typed into the form`);
  },

  // What only a form has: an empty field, two numbers in one, trailing text,
  // white space around a number, and each field's reason.
  async form_only_cases(url) {
    await withPage(url, async (page) => {
      const invalid = "Invalid values!";
      const cases = [
        { answers: ["3", "800", "1708"], status: "New dvb table shift: 3" },
        { answers: ["", "800", "1708"], status: "", problem: ["#old-shift-problem", "no number"] },
        { answers: ["3", "800 1708", "1708"], status: invalid, problem: ["#ram-freq-problem", wholeAnswer("1708")] },
        { answers: ["3", "800MHz", "1708"], status: invalid, problem: ["#ram-freq-problem", wholeAnswer("MHz")] },
        { answers: ["  3 ", "\t800  ", " 1708"], status: "New dvb table shift: 3" },
        { answers: ["3", "800", "99999999999"], status: invalid, problem: ["#speedo-problem", "beyond 32 bits"] },
        { answers: ["-0x3", "3200", "1597"], status: "New dvb table shift: -13" },
        // Pasted text: a NUL is a byte after the number, as on the console,
        // and a field may be far longer than any buffer.
        { answers: ["3\u0000abc", "800", "1708"], status: invalid, problem: ["#old-shift-problem", "text after the number: a NUL, U+0000"] },
        { answers: [`${"0".repeat(4095)}3`, "800", "1708"], status: "New dvb table shift: 3" },
        { answers: [`3${" ".repeat(5000)}`, "800", "1708"], status: "New dvb table shift: 3" },
        { answers: ["3", "800", `${" ".repeat(5000)}1708${"\t".repeat(5000)}`], status: "New dvb table shift: 3" },
      ];
      for (const c of cases) {
        expectEqual(await statusFor(page, c.answers), c.status, named(c.answers));
        const typed = await Promise.all(fieldIds.map((id) => page.inputValue(`#${id}`)));
        expectEqual(JSON.stringify(typed), JSON.stringify(c.answers), `${named(c.answers)}: the fields hold the text as typed`);
        if (c.problem) {
          expectEqual((await page.textContent(c.problem[0])).trim(), c.problem[1], `${c.problem[0]} for ${named(c.answers)}`);
          expectEqual(await page.getAttribute(c.problem[0].replace("-problem", ""), "aria-invalid"), "true", "marked invalid");
        }
      }
      // What lies behind a verdict, and the cells the answers chose, each
      // marked for assistive technology and standing in its marked row; a
      // frequency in no band chooses no cell, names its reason at the
      // field, and still says the process id.
      const detailCases = [
        { answers: ["2", "2666", "1600"], details: ["Band: 2666 to 2932\u00a0MHz", "Process id: 1 (speedo 1598 to 1708)",
          "Old shift on the old table: 750 + 2 × 25 =\u00a0800", "New shift on the new table: 825 − 1 × 25 =\u00a0800"], chosen: ["750", "825"] },
        { answers: ["-31", "3200", "-1"], details: ["Band: 3200 to 4294967\u00a0MHz", "Process id: 2 (speedo 1709 and above, or negative)",
          "Old shift on the old table: 775 − 31 × 25 =\u00a00"], chosen: ["775", "1000"], explained: /-31.*3200\u00a0MHz.*speedo -1.*0/ },
        { answers: ["0", "1331", "0"], details: ["Band: 204 to 1331\u00a0MHz", "Process id: 0 (speedo 0 to 1597)",
          "Old shift on the old table: 637 + 0 × 25 =\u00a0637", "New shift on the new table: 637 + 0 × 25 =\u00a0637"], chosen: ["637", "637"] },
        { answers: ["0", "-1", "1800"], details: ["Process id: 2 (speedo 1709 and above, or negative)"], chosen: [], noBand: true },
        { answers: ["3", "100", "1708"], details: ["Process id: 1 (speedo 1598 to 1708)"], chosen: [], noBand: true },
        { answers: ["3", "4294968", "1708"], details: ["Process id: 1 (speedo 1598 to 1708)"], chosen: [], noBand: true },
      ];
      for (const c of detailCases) {
        await statusFor(page, c.answers);
        const what = named(c.answers);
        const shown = await page.evaluate(() => {
          // The chosen cell is current and stands out from its row's header,
          // and its row (every cell tinted, where the others show the
          // table's own background) from the other rows.
          const background = (element) => getComputedStyle(element).backgroundColor;
          const rowMarked = (row) => [...row.cells].every((cell) => background(cell) !== background(row.closest("table")));
          const tables = [...document.querySelectorAll("#tables table")];
          return {
            details: [...document.querySelectorAll("#details dd:not([hidden])")]
              .map((item) => `${item.previousElementSibling.textContent}: ${item.textContent}`),
            chosen: tables.flatMap((table) => [...table.querySelectorAll("td")]
              .filter((cell) => background(cell) !== background(cell.parentElement.cells[0]))
              .map((cell) => ({ text: cell.textContent, current: cell.getAttribute("aria-current"), rowChosen: rowMarked(cell.parentElement) }))),
            current: document.querySelectorAll("#tables [aria-current]").length,
            chosenRows: tables.map((table) => [...table.tBodies[0].rows].filter(rowMarked).length),
            ramProblem: document.getElementById("ram-freq-problem").textContent,
            explanation: document.getElementById("explanation").textContent,
          };
        });
        expectEqual(JSON.stringify(shown.details), JSON.stringify(c.details), `${what}: details`);
        expectEqual(JSON.stringify(shown.chosen.map((cell) => cell.text)), JSON.stringify(c.chosen), `${what}: chosen cells, old table then new`);
        expectEqual(shown.chosen.every((cell) => cell.current === "true" && cell.rowChosen), true, `${what}: each marked cell has aria-current and a marked row`);
        expectEqual(shown.current, c.chosen.length, `${what}: nothing else marked current`);
        expectEqual(JSON.stringify(shown.chosenRows), JSON.stringify(c.chosen.length ? [1, 1] : [0, 0]), `${what}: chosen rows`);
        expectEqual(shown.ramProblem.startsWith("in no band: "), Boolean(c.noBand), `${what}: the frequency's problem (${shown.ramProblem})`);
        expectEqual(c.explained ? c.explained.test(shown.explanation) : shown.explanation === "", true, `${what}: explanation (${shown.explanation})`);
      }
    });
  },

  // From disk the page answers, and asks for nothing it cannot have there
  // (a manifest, a worker): nothing shows in the console.
  async opened_from_disk() {
    const url = pathToFileURL(join(resolve(siteDir), "index.html")).href;
    await withPage(url, async (page) => {
      expectEqual(await statusFor(page, ["3", "800", "1708"]), "New dvb table shift: 3", "over file://");
      if (!page.can.console) {
        cannot("the console (its driver has no log), nor errors from disk, where no script of the test's runs first");
      }
      await page.waitForTimeout(500);
    }, {
      prepare: (page) => page.on("console", (message) => failures.push(`console ${message.type}: ${message.text.slice(0, 300)}`)),
    });
  },

  // axe-core, run by the engine itself, on a first visit, with a result
  // and with an invalid answer, in both colour schemes.
  async accessibility(url) {
    // Run by the driver, which the page's policy does not govern.
    const axe = readFileSync(require.resolve("axe-core/axe.min.js"), "utf8");
    const states = [{ what: "a first visit" }, { what: "a result", answers: ["3", "800", "1708"] },
      { what: "an invalid answer", answers: ["3", "abc", "1708"] }];
    for (const colorScheme of ["light", "dark"]) {
      await withPage(url, async (page) => {
        expectEqual(await page.evaluate(() => matchMedia("(prefers-color-scheme: dark)").matches), colorScheme === "dark",
          `${colorScheme}: the scheme the page is shown in`);
        await page.evaluate(axe);
        for (const state of states) {
          if (state.answers) {
            await statusFor(page, state.answers);
          }
          // Every rule of WCAG 2.2 at levels A and AA, and axe's best practices.
          const violations = await page.evaluate(() => window.axe.run({ runOnly: { type: "tag",
            values: ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa", "wcag22a", "wcag22aa", "best-practice"] } }).then((results) => results.violations
            .map((violation) => `${violation.id}: ${violation.help} (${violation.nodes.map((node) => node.target.join(" ")).join(", ")})`)));
          for (const violation of violations) {
            failures.push(`${colorScheme}, ${state.what}: ${violation}`);
          }
        }
        // A screen reader gives each field's problem and how its number was
        // read with the field, as the browser's accessibility tree describes it.
        await statusFor(page, ["3x", "0x320", "17x"]);
        let described;
        if (page.can.cdp) {
          const { nodes } = await (await page.cdp()).send("Accessibility.getFullAXTree");
          described = nodes.filter((node) => node.role?.value === "textbox").map((node) => node.description?.value ?? "");
        } else {
          cannot("the accessibility tree (CDP only): each field's description is read from its aria-describedby instead");
          described = await page.evaluate(() => [...document.querySelectorAll("input")].map((input) => (input.getAttribute("aria-describedby") ?? "")
            .split(/\s+/).map((id) => document.getElementById(id)?.textContent.trim() ?? "").join(" ").trim()));
        }
        const { problems } = await pageState(page);
        expectEqual(JSON.stringify(described), JSON.stringify([problems[0], "0x320 is 800, hexadecimal", problems[2]]),
          `${colorScheme}: each field described by its problem or its reading`);
      }, { options: { colorScheme } });
    }
  },

  // A browser without WebAssembly gets a clear message instead of a form,
  // naming the cause: WebAssembly turned off, blocked by the site's policy,
  // or the script that carries the core not run.
  async without_webassembly(url) {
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
  },

  // Every width from the narrowest phone to a desktop, and 200 % zoom: the
  // page never scrolls sideways and nothing lies over anything else, with
  // answers that choose a row, that reach the top band (up to 4294967 MHz),
  // that leave a zero voltage or a new shift beyond 32 bits to explain, and
  // that fall in no band. Between
  // about 592 and 668 px both tables once stood side by side without room,
  // so that band is tried at every pixel.
  async layout(url) {
    const answerSets = [["3", "2933", "1708"], ["3", "3200", "1708"], ["-31", "3200", "-1"], ["0", "-1", "1800"],
      ["-0x80000000", "4294967", "1708"], ["3", "100", "1708"], ["3", "", "1708"]];
    const widths = [];
    for (let width = 320; width <= 1280; width += 8) {
      widths.push(width);
    }
    for (let width = 584; width <= 676; width += 1) {
      if (!widths.includes(width)) {
        widths.push(width);
      }
    }
    const problemsAt = (page) => page.evaluate(() => {
      const found = [];
      if (document.documentElement.scrollWidth > window.innerWidth) {
        found.push(`scrolls sideways (${document.documentElement.scrollWidth} px in ${window.innerWidth} px)`);
      }
      // Boxes that must not meet: the two tables, the form's fields, the
      // terms and values of the details.
      for (const group of ["#tables table", "#answers .field", "#details > *"]) {
        const boxes = [...document.querySelectorAll(group)].map((element) => element.getBoundingClientRect());
        boxes.forEach((a, i) => boxes.slice(i + 1).forEach((b, j) => {
          if (a.left < b.right - 0.5 && b.left < a.right - 0.5 && a.top < b.bottom - 0.5 && b.top < a.bottom - 0.5) {
            found.push(`${group}: #${i} and #${i + j + 1} overlap`);
          }
        }));
      }
      // What a reader takes as one word stays on one line: a sum's "= 850",
      // a speedo's range, a number and its MHz.
      const wholes = /= \S+$|\(speedo \d+ to \d+\)|\d+\sMHz/g;
      for (const element of document.querySelectorAll("#answers .field-notes, #result, #explanation, #details dd")) {
        const text = element.firstChild?.nodeType === Node.TEXT_NODE ? element.firstChild : element.querySelector("span")?.firstChild;
        for (const match of (text?.data ?? "").matchAll(wholes)) {
          const range = document.createRange();
          range.setStart(text, match.index);
          range.setEnd(text, match.index + match[0].length);
          const tops = new Set([...range.getClientRects()].filter((rect) => rect.width > 0).map((rect) => Math.round(rect.top)));
          if (tops.size > 1) {
            found.push(`"${match[0]}" in #${element.id || element.className} broken over ${tops.size} lines`);
          }
        }
      }
      // The result's bar: none while there is no line, one with it; with no
      // number, as tall as its words.
      const result = document.getElementById("result");
      const resultStyle = getComputedStyle(result);
      if (result.textContent === "" && (result.getBoundingClientRect().height > 0 || parseFloat(resultStyle.borderLeftWidth) > 0)) {
        found.push(`an empty result's bar shows (${result.getBoundingClientRect().height} px high)`);
      }
      if (result.textContent !== "" && !(parseFloat(resultStyle.borderLeftWidth) > 0)) {
        found.push(`"${result.textContent}" stands without its bar`);
      }
      if (result.textContent !== "" && document.getElementById("new-shift").textContent === "") {
        const content = result.clientHeight - parseFloat(resultStyle.paddingTop) - parseFloat(resultStyle.paddingBottom);
        if (content > parseFloat(resultStyle.lineHeight) + 1) {
          found.push(`the bar of "${result.textContent}" is ${content} px high for a line of ${resultStyle.lineHeight}`);
        }
      }
      // A field's notes stand nearer its own box than the next field's label.
      const fields = [...document.querySelectorAll("#answers .field")].map((field) => ({
        input: field.querySelector("input").getBoundingClientRect(),
        notes: field.querySelector(".field-notes").getBoundingClientRect(),
        label: field.querySelector("label").getBoundingClientRect(),
      }));
      fields.slice(1).forEach((next, i) => {
        const { input, notes } = fields[i];
        if (next.label.top >= notes.bottom - 0.5 && next.label.top - notes.bottom < 2 * (notes.top - input.bottom)) {
          found.push(`field #${i}'s notes ${next.label.top - notes.bottom} px above the next label, ${notes.top - input.bottom} px below their box`);
        }
      });
      // Boxes side by side stand at one height, however their labels wrap.
      const inputs = [...document.querySelectorAll("#answers input")].map((input) => input.getBoundingClientRect());
      inputs.forEach((a, i) => inputs.slice(i + 1).forEach((b, j) => {
        if (a.top < b.bottom && b.top < a.bottom && Math.abs(a.top - b.top) > 0.5) {
          found.push(`the boxes of fields #${i} and #${i + j + 1} side by side, ${Math.abs(a.top - b.top)} px apart in height`);
        }
      }));
      return found;
    });
    await withPage(url, async (page) => {
      for (const answers of answerSets) {
        await statusFor(page, answers);
        expectEqual(await page.count("#tables table"), 2, "two tables drawn");
        for (const width of widths) {
          // Every width for the answers that choose a row, every 24th pixel for the rest.
          if (answers !== answerSets[0] && width % 24 !== 8) {
            continue;
          }
          await page.setViewport({ width, height: 720 });
          for (const problem of await problemsAt(page)) {
            failures.push(`${width} px, answers ${JSON.stringify(answers)}: ${problem}`);
          }
        }
      }
    });
    // 200 % zoom: a window of 1280 or 640 device pixels shows 640 or 320 CSS pixels.
    for (const width of [640, 320]) {
      await withPage(url, async (page) => {
        if (!page.can.scale) {
          cannot("200 % zoom (its driver sets no device scale): 640 and 320 CSS px are tried at 100 %");
        }
        for (const answers of answerSets) {
          await statusFor(page, answers);
          for (const problem of await problemsAt(page)) {
            failures.push(`${width} px at 200 %, answers ${JSON.stringify(answers)}: ${problem}`);
          }
        }
      }, { options: { viewport: { width, height: 400 }, deviceScaleFactor: 2 } });
    }
    // The verdict said to a screen reader paints nothing on the screen.
    // The whole page in a window taller than it, since WebKit's driver
    // shows only the window: resized, WebKit paints text a little apart.
    await withPage(`${url}#old-shift=0&ram-freq=-1&speedo=1800`, async (page) => {
      const shown = await page.screenshot();
      await page.evaluate(() => { document.getElementById("verdict").style.visibility = "hidden"; });
      expectEqual(Buffer.compare(shown, await page.screenshot()), 0, "the spoken verdict paints nothing");
    }, { options: { viewport: { width: 1280, height: 1200 } } });
  },

  // A first visit judges nothing: no field is marked and no verdict shows
  // until a field is typed in and left, and no status until all three hold
  // text. The page speaks in its own terms, of no console program that a
  // visitor may never have met.
  async first_visit(url) {
    const cases = [
      { typed: {}, marked: [], problemsShown: [], status: "" },
      { typed: { "old-shift": "abc" }, marked: ["old-shift"], problemsShown: ["old-shift"], status: "" },
      { typed: { "old-shift": "3", "ram-freq": "800" }, marked: [], problemsShown: [], status: "" },
      { typed: { "old-shift": "3", "ram-freq": "800", speedo: "1708" }, marked: [], problemsShown: [], status: "New dvb table shift: 3" },
    ];
    // Each case a first visit of its own: a fresh profile, the bare address.
    for (const c of cases) {
      await withPage(url, async (page) => {
        for (const [id, text] of Object.entries(c.typed)) {
          await page.fill(`#${id}`, text);
        }
        await page.evaluate(() => document.activeElement.blur());
        const state = await pageState(page);
        const what = `typed ${JSON.stringify(c.typed)}`;
        expectEqual(JSON.stringify(state.marked), JSON.stringify(c.marked), `${what}: fields marked invalid`);
        expectEqual(JSON.stringify(fieldIds.filter((id, index) => state.problems[index] !== "")),
          JSON.stringify(c.problemsShown), `${what}: fields with a problem text`);
        expectEqual(state.status, c.status, `${what}: status`);
        expectEqual(state.verdictShown, c.status !== "", `${what}: a verdict on the page`);
        if (c.status === "") {
          expectEqual(state.explanation, "", `${what}: explanation`);
        }
        const ofConsole = await page.evaluate(() => document.body.innerText.match(/[^.]*\bconsole\b[^.]*/i)?.[0] ?? "");
        expectEqual(ofConsole, "", `${what}: the page speaks of the console`);
      });
    }
  },

  // The line is written only when it changes: keystrokes that keep it
  // (white space after a number, an invalid answer made invalid otherwise)
  // leave it alone, so that nothing is laid out or painted again.
  async status_only_when_changed(url) {
    // Opened from a link, the page draws its answer as it is parsed and then
    // writes nothing more, once painted or idle, until a key is pressed.
    await withPage(`${url}#old-shift=3&ram-freq=800&speedo=1708`, async (page) => {
      const writes = await page.evaluate(() => new Promise((done) => {
        // Idle, or two seconds on, whichever comes first: on a loaded machine
        // an idle period may not come at all, and by then every task the page
        // defers to after its first paint has run. WebKit has no idle
        // callback: there, the two seconds.
        (window.requestIdleCallback ?? ((task) => setTimeout(task, 2000)))(() => setTimeout(() => done(window.writesOnceParsed), 100), { timeout: 2000 });
      }));
      expectEqual(writes, 0, "writes to the page once its answer is shown");
    }, { beforePage: countWritesOnceParsed });
    await withPage(url, async (page) => {
      await statusFor(page, ["3", "800", "1708"]);
      await page.evaluate(() => {
        window.statusWrites = 0;
        new MutationObserver((records) => { window.statusWrites += records.length; })
          .observe(document.getElementById("result"), { childList: true, characterData: true, subtree: true });
      });
      const steps = [
        { field: "#speedo", keys: ["End", "Space", "Tab"], line: "New dvb table shift: 3" },
        { field: "#old-shift", keys: ["End", "x"], line: "Invalid values!" },
        { field: "#old-shift", keys: ["End", "y"], line: "Invalid values!" },
        { field: "#ram-freq", keys: ["End", "z"], line: "Invalid values!" },
        { field: "#old-shift", keys: ["End", "Backspace", "Backspace"], line: "Invalid values!" },
        { field: "#ram-freq", keys: ["End", "Backspace"], line: "New dvb table shift: 3" },
      ];
      let before = "New dvb table shift: 3";
      for (const step of steps) {
        await page.evaluate(() => { window.statusWrites = 0; });
        await page.focus(step.field);
        for (const key of step.keys) {
          await page.keyboard.press(key);
        }
        const what = `${step.keys.join(" ")} in ${step.field}`;
        expectEqual((await pageState(page)).status, step.line, `${what}: the line`);
        const writes = await page.evaluate(() => new Promise((done) => setTimeout(() => done(window.statusWrites), 50)));
        expectEqual(writes > 0, step.line !== before, `${what}: status written (${writes} times) exactly when its line changed`);
        before = step.line;
      }
    });
  },

  // With JavaScript off the page says that it needs it, shows no verdict,
  // and no form that would never answer; the tables are still there to read.
  async without_javascript(url) {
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
  },

  // The answers travel in the link: leaving a field writes them to the
  // fragment without a history entry, and the link opened in a fresh
  // browser, hosted or from disk, refills the fields and shows the result.
  async link_round_trip(url) {
    const answerSets = [
      { answers: ["3", "800", "1708"], hash: "#old-shift=3&ram-freq=800&speedo=1708", status: "New dvb table shift: 3" },
      { answers: [" -0x3", "3200 ", "1597"], status: "New dvb table shift: -13" },
      { answers: ["3&speedo=1", "80%20", "17#08"], status: "Invalid values!" },
    ];
    for (const where of [url, fileUrl()]) {
      for (const c of answerSets) {
        let link;
        await withPage(where, async (page) => {
          const historyBefore = await page.evaluate(() => history.length);
          for (const [index, id] of fieldIds.entries()) {
            await page.click(`#${id}`);
            await page.keyboard.type(c.answers[index]);
          }
          expectEqual((await pageState(page)).status, c.status, `${where} ${JSON.stringify(c.answers)}: typed`);
          // The link takes the answers once the field is left, or once the
          // page loses focus, as it does to the address bar.
          if (c.hash) {
            await page.keyboard.press("Tab");
          } else {
            await page.evaluate(() => window.dispatchEvent(new FocusEvent("blur")));
          }
          await page.waitForFunction((ids) => location.hash === `#${new URLSearchParams(
            ids.map((id) => [id, document.getElementById(id).value]))}`, fieldIds, { timeout: 5000 });
          const hash = await page.evaluate(() => location.hash);
          expectEqual(await page.evaluate(() => history.length), historyBefore, `${where}: history after ${c.answers.join("").length} keystrokes`);
          if (c.hash) {
            expectEqual(hash, c.hash, `${where}: the fragment`);
          }
          link = await page.evaluate(() => location.href);
        });
        await withPage(link, async (page) => {
          const values = await Promise.all(fieldIds.map((id) => page.inputValue(`#${id}`)));
          expectEqual(JSON.stringify(values), JSON.stringify(c.answers), `${link}: fields refilled`);
          expectEqual((await pageState(page)).status, c.status, `${link}: result`);
        });
      }
    }
  },

  // A link is only ever text for the fields: markup in it makes no element,
  // runs nothing and asks for nothing; the field holds it as written and is
  // judged like any other text.
  async markup_in_link(url) {
    const cases = [
      { fragment: "old-shift=<img src=x onerror=alert(1)>&ram-freq=800&speedo=1708", field: "old-shift", text: "<img src=x onerror=alert(1)>" },
      { fragment: "old-shift=3&ram-freq=800&speedo=\"><svg onload=alert(2)>", field: "speedo", text: "\"><svg onload=alert(2)>" },
      { fragment: "old-shift=3&ram-freq=%3Cscript%3Ealert(3)%3C/script%3E&speedo=1708", field: "ram-freq", text: "<script>alert(3)</script>" },
    ];
    for (const c of cases) {
      await withPage(`${url}#${c.fragment}`, async (page) => {
        await page.waitForTimeout(200);
        expectEqual(await page.inputValue(`#${c.field}`), c.text, `${c.fragment}: the field's text`);
        const state = await pageState(page);
        expectEqual(state.status, "Invalid values!", `${c.fragment}: status`);
        expectEqual(state.marked.includes(c.field), true, `${c.fragment}: ${c.field} marked invalid`);
        expectEqual(state.problems[fieldIds.indexOf(c.field)] !== "", true, `${c.fragment}: ${c.field}'s problem shown`);
        // The page's own two scripts stand at the end of its body, inline.
        const made = await page.evaluate(() => document.querySelectorAll("img, svg, script, [onerror], [onload]").length
          - document.querySelectorAll("body > script:nth-last-of-type(-n+2)").length);
        expectEqual(made, 0, `${c.fragment}: elements made from the link`);
      }, {
        // A dialog is caught in the page; what is asked, at the host.
        prepare: () => { site.log.length = 0; },
      });
      for (const { path } of site.log) {
        if (path.endsWith("/x")) {
          failures.push(`${c.fragment}: asked for ${path}`);
        }
      }
    }
  },

  // A hosted copy offers itself for installing: Chromium finds the
  // manifest valid and the page installable, and the icons load.
  async manifest(url) {
    await withPage(url, async (page, browser) => {
      const links = await page.evaluate(() => [...document.querySelectorAll("link[rel=manifest]")].map((link) => link.getAttribute("href")));
      expectEqual(links.length, 1, "one manifest link");
      if (links.length !== 1) {
        return;
      }
      const manifestUrl = new URL(links[0], url).href;
      const response = await fetch(manifestUrl);
      expectEqual(response.status, 200, "the manifest is served");
      const manifest = JSON.parse(await response.text());
      expectEqual(typeof manifest.name === "string" && manifest.name.length > 0, true, "a name");
      expectEqual(typeof manifest.short_name === "string" && manifest.short_name.length > 0
        && manifest.short_name.length <= 12, true, "a short name that fits under an icon");
      expectEqual(new URL(manifest.start_url, manifestUrl).href, url, "start_url is the page");
      expectEqual(manifest.display, "standalone", "display");
      for (const colour of ["theme_color", "background_color"]) {
        expectEqual(/^#[0-9a-f]{6}$/i.test(manifest[colour] ?? ""), true, `${colour} is a colour`);
      }
      expectEqual(await page.getAttribute("meta[name=theme-color]", "content"), manifest.theme_color, "the page's theme colour");
      const svg = (manifest.icons ?? []).filter((icon) => icon.sizes === "any" && icon.type === "image/svg+xml");
      expectEqual(svg.length, 1, "one SVG icon of any size");
      // Each icon as the engine draws it: its size, and whether its corners
      // are filled, which an icon cropped to the system's own shape needs.
      const drawn = (src) => page.evaluate((address) => {
        const image = new Image();
        image.src = address;
        return image.decode().then(() => {
          const canvas = document.createElement("canvas");
          canvas.width = image.naturalWidth;
          canvas.height = image.naturalHeight;
          const context = canvas.getContext("2d");
          context.drawImage(image, 0, 0);
          const alpha = (x, y) => context.getImageData(x, y, 1, 1).data[3];
          const { width, height } = canvas;
          return { size: `${width}x${height}`, cornersFilled: [alpha(0, 0), alpha(width - 1, 0), alpha(0, height - 1), alpha(width - 1, height - 1)].every((value) => value === 255) };
        }, () => ({ size: "none" }));
      }, src);
      for (const icon of manifest.icons ?? []) {
        const shown = await drawn(new URL(icon.src, manifestUrl).href);
        expectEqual(shown.size, icon.sizes === "any" ? shown.size : icon.sizes, `${icon.src} loads as an image of its size`);
        expectEqual(shown.size !== "none", true, `${icon.src} loads as an image`);
        if (icon.purpose === "maskable") {
          expectEqual(shown.cornersFilled, true, `${icon.src}, maskable: its corners filled`);
        }
      }
      // Phones that take no SVG: a PNG of each size a home screen asks for,
      // one of them maskable, and an iPhone's own icon, which it crops.
      const pngSizes = (manifest.icons ?? []).filter((icon) => icon.type === "image/png").map((icon) => `${icon.sizes} ${icon.purpose ?? "any"}`);
      expectEqual(JSON.stringify(pngSizes.filter((sizes) => /^(192x192|512x512) /.test(sizes)).sort()), JSON.stringify(pngSizes.sort()), "PNG icons only of 192 and 512 px");
      for (const needed of ["192x192 any", "512x512 any", "512x512 maskable"]) {
        expectEqual(pngSizes.includes(needed), true, `a PNG icon ${needed}`);
      }
      const touchIcon = await page.evaluate(() => document.querySelector("link[rel=apple-touch-icon]")?.href ?? "");
      expectEqual(touchIcon !== "", true, "an apple-touch-icon");
      if (touchIcon !== "") {
        expectEqual(JSON.stringify(await drawn(touchIcon)), JSON.stringify({ size: "180x180", cornersFilled: true }), "the apple-touch-icon: 180 px, its corners filled");
      }
      const favicon = await page.evaluate(() => document.querySelector("link[rel=icon]")?.href ?? "");
      expectEqual(favicon !== "" && (await fetch(favicon)).status === 200, true, "a favicon, served");
      if (!page.can.cdp) {
        cannot("the browser's own reading of the manifest and whether the page is installable (CDP only)");
        return;
      }
      const cdp = await page.cdp();
      const parsed = await cdp.send("Page.getAppManifest");
      expectEqual(JSON.stringify(parsed.errors), "[]", "Chromium's errors in the manifest");
      const installable = await cdp.send("Page.getInstallabilityErrors");
      expectEqual(JSON.stringify(installable.installabilityErrors), "[]", "Chromium's reasons the page is not installable");
    });
  },

  // After one visit to a hosted copy the page opens and answers with the
  // network gone and the host down, from the service worker's cache.
  async offline() {
    const copy = mkdtempSync(join(tmpdir(), "dvb-shift-site-"));
    cpSync(siteDir, copy, { recursive: true });
    const host = await serve(copy);
    const browser = await launch(engine);
    try {
      const { page } = browser;
      page.on("pageerror", (message) => failures.push(`page error: ${message}`));
      await page.goto(`${host.url}index.html`);
      await page.waitForSelector("html[data-ready=true]");
      const controlled = await page.evaluate(() => new Promise((done) => {
        if (navigator.serviceWorker.controller) {
          done(true);
        }
        navigator.serviceWorker.addEventListener("controllerchange", () => done(true));
        setTimeout(() => done(false), 8000);
      }));
      expectEqual(controlled, true, "a service worker controls the page after one visit");
      // A host that answers with an error, its page gone while the site is
      // put up again, gives no page: the cached one opens.
      rmSync(join(copy, "index.html"));
      try {
        const tab = await browser.newPage();
        await tab.goto(`${host.url}index.html#old-shift=3&ram-freq=800&speedo=1708`);
        await tab.waitForSelector("html[data-ready=true]", { timeout: 10000 });
        expectEqual((await pageState(tab)).status, "New dvb table shift: 3", "the host answering 404");
      } catch (error) {
        failures.push(`the host answering 404: ${error.message.split("\n")[0]}`);
      }
      // A host that never answers is waited for a few seconds, then the
      // cached page opens.
      host.hold();
      try {
        const tab = await browser.newPage();
        await tab.goto(`${host.url}index.html#old-shift=3&ram-freq=800&speedo=1708`, { timeout: 15000 });
        await tab.waitForSelector("html[data-ready=true]", { timeout: 10000 });
        expectEqual((await pageState(tab)).status, "New dvb table shift: 3", "the host never answering");
      } catch (error) {
        failures.push(`the host never answering: ${error.message.split("\n")[0]}`);
      }
      host.close();
      if (page.can.offline) {
        await page.setOffline(true);
      } else {
        cannot("the network cut off (CDP only): the host is gone instead, refusing every connection");
      }
      // The page reloaded, and a link to an answer opened in a new tab.
      const link = `${host.url}index.html#old-shift=3&ram-freq=800&speedo=1708`;
      const opened = [
        { open: () => page.reload().then(() => page), answers: ["-0x3", "3200", "1597"], status: "New dvb table shift: -13", what: "reloaded" },
        { open: async () => { const tab = await browser.newPage(); await tab.goto(link); return tab; }, status: "New dvb table shift: 3", what: link },
        // Chat apps and trackers add a query to a link they pass on.
        { open: async () => { const tab = await browser.newPage(); await tab.goto(link.replace("#", "?from=chat#")); return tab; },
          status: "New dvb table shift: 3", what: "a link with a query" },
      ];
      for (const c of opened) {
        try {
          const tab = await c.open();
          await tab.waitForSelector("html[data-ready=true]", { timeout: 10000 });
          const status = c.answers ? await statusFor(tab, c.answers) : (await pageState(tab)).status;
          expectEqual(status, c.status, `offline, ${c.what}`);
        } catch (error) {
          failures.push(`offline, ${c.what}: ${error.message.split("\n")[0]}`);
        }
      }
    } finally {
      await browser.close();
      host.close();
      rmSync(copy, { recursive: true, force: true });
    }
  },

  // A changed site reaches a visitor who has the old one cached: on the next
  // visit online the changed page shows at once and the new worker caches
  // the new files, even from a host that lets the browser keep files for an
  // hour, and offline they are what opens. Only the worker's own old cache
  // goes: another app's on the same host, and a copy of the page in another
  // folder, keep theirs.
  async site_update() {
    const copy = mkdtempSync(join(tmpdir(), "dvb-shift-site-"));
    cpSync(siteDir, copy, { recursive: true });
    const host = await serve(copy, { "cache-control": "max-age=3600" });
    const browser = await launch(engine);
    try {
      const { page } = browser;
      const edition = (tab) => tab.evaluate(() => document.documentElement.dataset.edition ?? "");
      await page.goto(`${host.url}index.html`);
      await page.waitForSelector("html[data-ready=true]");
      expectEqual(await page.evaluate(() => navigator.serviceWorker.ready.then((ready) => ready.active !== null)), true,
        "a service worker after the first visit");
      const othersCaches = [`dvb-shift ${host.url}elsewhere/ 0123456789abcdef`, "another app"];
      await page.evaluate((names) => Promise.all(names.map((name) => caches.open(name))), othersCaches);
      // The site changes on the host: the page marked as a new edition, and
      // the worker written again as the build writes it.
      const pageFile = join(copy, "index.html");
      writeFileSync(pageFile, readFileSync(pageFile, "utf8").replace("<html lang=\"en\">", "<html lang=\"en\" data-edition=\"2\">"));
      const listed = readFileSync(join(copy, "sw.js"), "utf8").match(/const siteFiles = \[([^\]]*)\]/)[1];
      const files = [...listed.matchAll(/"([^"]+)"/g)].map((found) => found[1]).filter((file) => file !== "./");
      const source = resolve(dirname(fileURLToPath(import.meta.url)), "../../web");
      const written = spawnSync(process.env.CMAKE ?? "cmake", [`-DSITE_DIR=${copy}`, `-DFILES=${files.join(",")}`,
        `-DTEMPLATE=${join(source, "sw.js.in")}`, "-P", join(source, "service_worker.cmake")], { encoding: "utf8" });
      expectEqual(written.status, 0, `the worker written again ${written.stderr}`);
      const newCache = `dvb-shift ${host.url} ${readFileSync(join(copy, "sw.js"), "utf8").match(/const siteVersion = "([^"]+)"/)[1]}`;
      // Opened again, as from a link or a bookmark, in a tab of its own.
      const again = await browser.newPage();
      await again.goto(`${host.url}index.html`);
      await again.waitForSelector("html[data-ready=true]");
      expectEqual(await edition(again), "2", "online, the changed page at the first visit after the change");
      const expectedCaches = JSON.stringify([...othersCaches, newCache].sort());
      // The new worker has taken over once its cache is the only one left.
      let caches = [];
      for (let tries = 0; tries < 50 && JSON.stringify(caches) !== expectedCaches; tries += 1) {
        await page.waitForTimeout(200);
        caches = await page.evaluate(() => globalThis.caches.keys().then((names) => names.sort()));
      }
      expectEqual(JSON.stringify(caches), expectedCaches, "the new worker's cache and the others', its old one dropped");
      host.close();
      if (page.can.offline) {
        await page.setOffline(true);
      }
      const tab = await browser.newPage();
      await tab.goto(`${host.url}index.html#old-shift=3&ram-freq=800&speedo=1708`);
      await tab.waitForSelector("html[data-ready=true]", { timeout: 10000 });
      expectEqual(await edition(tab), "2", "offline, the changed page");
      expectEqual((await pageState(tab)).status, "New dvb table shift: 3", "offline, the result");
      // The site's folder is the page too, and the browser kept its old copy for an hour.
      const folder = await browser.newPage();
      await folder.goto(host.url);
      await folder.waitForSelector("html[data-ready=true]", { timeout: 10000 });
      expectEqual(await edition(folder), "2", "offline, the changed page at the site's folder");
    } finally {
      await browser.close();
      host.close();
      rmSync(copy, { recursive: true, force: true });
    }
  },

  // A hosted load is clean: nothing in the console, nothing asked for that
  // the site lacks (a favicon.ico, say), by the page or its worker.
  async clean_load() {
    const host = await serve(siteDir);
    try {
      await withPage(`${host.url}index.html`, async (page) => {
        await statusFor(page, ["3", "800", "1708"]);
        // Time for the worker to fetch and cache the site.
        const registered = await page.evaluate(() => Promise.race([
          navigator.serviceWorker.ready.then(() => true),
          new Promise((done) => setTimeout(() => done(false), 8000))]));
        expectEqual(registered, true, "a service worker is registered");
        if (!page.can.console) {
          cannot("the console (its driver has no log): errors are caught in the page, and what the policy blocks is reported to the host");
        }
        await page.waitForTimeout(500);
      }, {
        host,
        prepare: (page) => page.on("console", (message) => {
          if (message.type === "error" || message.type === "warn" || message.type === "warning") {
            failures.push(`console ${message.type}: ${message.text.slice(0, 300)}`);
          }
        }),
      });
      for (const { path, status } of host.log) {
        if (status !== 200) {
          failures.push(`${path}: ${status}`);
        }
      }
      expectEqual(host.log.some(({ path }) => path.endsWith("/sw.js")), true, "the service worker was fetched");
    } finally {
      host.close();
    }
  },

  // Fields of characters beyond ASCII, pasted: the core is handed their
  // UTF-8 bytes, however many, and names the character that stops each
  // field, while the fields after it still reach it whole.
  async multibyte_fields(url) {
    await withPage(url, async (page) => {
      const invalid = "Invalid values!";
      const octalNine = "text after the number: a leading 0 makes the number octal, and 9 is not an octal digit";
      const cases = [
        { answers: ["\u20ac".repeat(120000), "800", "1708"], problems: ["no number: the character \u20ac, U+20AC", "", ""] },
        { answers: ["3\u00e9", "800", "1708"], problems: ["text after the number: the character \u00e9, U+00E9", "", ""] },
        { answers: ["3", "800\u{1f600}", "1708"], problems: ["", "text after the number: the character \u{1f600}, U+1F600", ""] },
        { answers: ["3", "800", "\uff11\uff17\uff10\uff18"], problems: ["", "", "no number: full-width digits (U+FF11), which are not the digits 0 to 9"] },
        { answers: ["3", "800", "1708\u00a0"], problems: ["", "", "text after the number: a no-break space, U+00A0"] },
        { answers: ["08", "800", "1708"], problems: ["text after the number: a leading 0 makes the number octal, and 8 is not an octal digit", "", ""] },
        // Two fields together larger than the memory the core starts with.
        { answers: ["\u00e9".repeat(300000), "\u00e9".repeat(300000), "1708"], problems: ["no number: the character \u00e9, U+00E9", "no number: the character \u00e9, U+00E9", ""] },
        // Long problems before a character shown as itself: the answer
        // written never reaches the fields' bytes.
        { answers: ["09", "09", "1708\u00e9"], problems: [octalNine, octalNine, "text after the number: the character \u00e9, U+00E9"] },
      ];
      for (const c of cases) {
        const what = named(c.answers);
        expectEqual(await statusFor(page, c.answers), invalid, what);
        const state = await pageState(page);
        expectEqual(JSON.stringify(state.problems), JSON.stringify(c.problems), `${what}: each field's problem`);
        // What the fields after the first give is still shown: the band of
        // 800 MHz and the speedo's range, where they hold numbers.
        const details = await page.evaluate(() => [...document.querySelectorAll("#details dd:not([hidden])")].map((item) => item.textContent));
        expectEqual(details.includes("204 to 1331\u00a0MHz"), c.problems[1] === "", `${what}: the band (${details})`);
        expectEqual(details.includes("1 (speedo 1598 to 1708)"), c.problems[2] === "", `${what}: the speedo range (${details})`);
      }
      // After the largest field, a small answer is still read afresh.
      expectEqual(await statusFor(page, ["3", "800", "1708"]), "New dvb table shift: 3", "a result after them");
    });
  },

  // The new shift is what a person takes away: the largest text on the
  // page, taken whole with its sign by one click or a double-click, in its
  // middle or at either edge, in every engine (engines differ in where a word ends
  // beside its sign and the colon before it); the title reads as a title,
  // in the text's colour; a failure is in the problem colour.
  async result_taken_whole(url) {
    await withPage(url, async (page) => {
      const cases = [
        { answers: ["-3", "800", "1708"], line: "New dvb table shift: -3", taken: "-3" },
        { answers: ["-0x3", "3200", "1597"], line: "New dvb table shift: -13", taken: "-13" },
        { answers: ["3", "800", "1708"], line: "New dvb table shift: 3", taken: "3" },
        { answers: ["2147483647", "800", "0"], line: "New dvb table shift: 2147483647", taken: "2147483647" },
        { answers: ["3", "abc", "1708"], line: "Invalid values!" },
      ];
      for (const c of cases) {
        const what = named(c.answers);
        expectEqual(await statusFor(page, c.answers), c.line, `${what}: the line`);
        if (c.taken) {
          for (const [where, at] of [["middle", 0.5], ["left edge", 0.04], ["right edge", 0.96]]) {
            await page.evaluate(() => window.getSelection().removeAllRanges());
            await page.dblclick("#new-shift", { at: [at, 0.5] });
            expectEqual(await page.evaluate(() => window.getSelection().toString()), c.taken, `${what}: double-clicked at its ${where}`);
          }
          // One click takes it whole too, as the style asks (WebKit only
          // knows its prefixed user-select), and so does a long press on a phone.
          await page.evaluate(() => window.getSelection().removeAllRanges());
          await page.click("#new-shift", { at: [0.3, 0.5] });
          expectEqual(await page.evaluate(() => window.getSelection().toString()), c.taken, `${what}: clicked once`);
        }
        const looks = await page.evaluate(() => {
          const style = (selector) => getComputedStyle(document.querySelector(selector));
          const size = (element) => parseFloat(getComputedStyle(element).fontSize);
          const texts = [...document.querySelectorAll("body *")].filter((element) => element.closest("#new-shift") === null
            && [...element.childNodes].some((node) => node.nodeType === Node.TEXT_NODE && node.data.trim() !== "")
            && element.getClientRects().length > 0);
          return {
            numberLargest: size(document.getElementById("new-shift")) > Math.max(...texts.map(size)),
            titleLarger: size(document.querySelector("h1")) > size(document.querySelector(".intro")),
            titleColour: style("h1").color === style("body").color,
            lineColour: style("#result").color,
            problemColour: style(".field-problem").color,
            textColour: style("body").color,
          };
        });
        if (c.taken) {
          expectEqual(looks.numberLargest, true, `${what}: the new shift is the largest text`);
          expectEqual(looks.lineColour, looks.textColour, `${what}: the result in the text's colour`);
        } else {
          expectEqual(looks.lineColour, looks.problemColour, `${what}: the failure in the problem colour`);
        }
        expectEqual(looks.titleLarger && looks.titleColour, true, `${what}: the title larger than the text, in its colour`);
      }
    });
  },

  // Errors wait for the word: while a person types, the result follows
  // every key but no new problem shows and nothing is said; once typing
  // pauses the field's problem shows and the live region says the verdict
  // with its reason, once. Leaving the field shows the problem at once.
  async errors_wait(url) {
    const cases = [
      { field: "ram-freq", keys: "2933", others: ["3", "", "1708"], lines: ["Invalid values!", "Invalid values!", "New dvb table shift: 3", "New dvb table shift: -3"],
        problem: "", said: "New dvb table shift: -3" },
      { field: "old-shift", keys: "3x", others: ["", "800", "1708"], lines: ["New dvb table shift: 3", "Invalid values!"],
        problem: wholeAnswer("x"), said: `Invalid values! The old dvb shift has ${wholeAnswer("x")}.`,
        then: { key: "Backspace", line: "New dvb table shift: 3" } },
      { field: "ram-freq", keys: "100", others: ["3", "", "1708"], lines: ["Invalid values!", "Invalid values!", "Invalid values!"],
        problem: "in no band: the lowest starts at 204\u00a0MHz", said: "Invalid values! The max ram freq is in no band: the lowest starts at 204\u00a0MHz." },
    ];
    for (const leave of [false, true]) {
      for (const c of cases) {
        await withPage(url, async (page) => {
          for (const [index, id] of fieldIds.entries()) {
            await page.fill(`#${id}`, c.others[index]);
          }
          await page.evaluate(() => {
            window.said = [];
            new MutationObserver(() => window.said.push(document.querySelector("[role=status]").textContent))
              .observe(document.querySelector("[role=status]"), { childList: true, characterData: true, subtree: true });
          });
          const what = `${c.keys} typed in ${c.field}${leave ? ", then left" : ""}`;
          // A problem that shows moves nothing below it: while empty, the
          // field's notes keep a line of the problem's height.
          const kept = await page.evaluate((id) => document.querySelector(`#${id} ~ .field-notes`).getBoundingClientRect().height
            - parseFloat(getComputedStyle(document.getElementById(`${id}-problem`)).lineHeight), c.field);
          expectEqual(kept >= -0.5, true, `${what}: the problem's line kept while empty (${kept} px beyond it)`);
          await page.focus(`#${c.field}`);
          for (const [index, key] of [...c.keys].entries()) {
            await page.keyboard.press(key);
            const state = await pageState(page);
            expectEqual(state.status, c.lines[index], `${what}: the line after ${key}`);
            expectEqual(JSON.stringify([state.problems, state.marked]), JSON.stringify([["", "", ""], []]), `${what}: no problem shown after ${key}`);
          }
          expectEqual(JSON.stringify(await page.evaluate(() => window.said)), "[]", `${what}: nothing said while typing`);
          if (leave) {
            await page.keyboard.press("Tab");
          } else {
            // A gap between keystrokes is no pause: well within it, nothing shows yet.
            await page.waitForTimeout(400);
            expectEqual(JSON.stringify((await pageState(page)).problems), JSON.stringify(["", "", ""]), `${what}: no problem within a keystroke's gap`);
            expectEqual(JSON.stringify(await page.evaluate(() => window.said)), "[]", `${what}: nothing said within a keystroke's gap`);
            await page.waitForTimeout(900);
          }
          const state = await pageState(page);
          expectEqual(state.problems[fieldIds.indexOf(c.field)], c.problem, `${what}: the problem shown`);
          expectEqual(state.marked.includes(c.field), c.problem !== "", `${what}: the field marked`);
          if (!leave) {
            expectEqual(JSON.stringify(await page.evaluate(() => window.said)), JSON.stringify([c.said]), `${what}: said once`);
          }
          // A verdict said is no longer the line's once a key changes it: it leaves the live region at once.
          if (!leave && c.then) {
            await page.keyboard.press(c.then.key);
            expectEqual((await pageState(page)).status, c.then.line, `${what}, then ${c.then.key}: the line`);
            expectEqual(await page.textContent("[role=status]"), "", `${what}, then ${c.then.key}: the live region`);
          }
        });
      }
    }
  },

  // The verdict once: said once when typing pauses, and not again at a
  // later pause while it stays the same (keys that change nothing of it: a
  // space after a number, a digit typed again), and then held once in what
  // a screen reader reads through and in what select-all and copy take, the
  // line and the explanation of a zero voltage alike.
  async verdict_once(url) {
    const cases = [
      { answers: ["-3", "800", "1708"], said: "New dvb table shift: -3", again: { field: "speedo", keys: ["End", "Space"], text: "1708 " } },
      { answers: ["-31", "3200", "-1"], said: (explanation) => `Invalid values! ${explanation}`,
        again: { field: "old-shift", keys: ["End", "Backspace", "1"], text: "-31" } },
      { answers: ["3", "100", "1708"], said: "Invalid values! The max ram freq is in no band: the lowest starts at 204\u00a0MHz.",
        again: { field: "ram-freq", keys: ["End", "Backspace", "0"], text: "100" } },
    ];
    // Clicks the field, as a person does, and presses the keys there; checks
    // the text they leave, so that keys lost elsewhere are not taken for
    // keys that changed nothing; gives them in words.
    const pressIn = async (page, { field, keys, text }) => {
      const what = `${keys.join(" ")} in ${field}`;
      await page.click(`#${field}`);
      for (const key of keys) {
        await page.keyboard.press(key);
      }
      expectEqual(await page.inputValue(`#${field}`), text, `${what}: the field's text`);
      return what;
    };
    // Opened from a link, the verdict stands on the page as it is first
    // read: the live region holds no second one, and says it at no pause
    // while it stays the one the page opened with; a key that changes it is
    // said.
    const link = `${url}#old-shift=-3&ram-freq=800&speedo=1708`;
    const fromLink = [
      { field: "speedo", keys: ["End", "Space"], text: "1708 ", said: [] },
      // Another speedo in the same range: another answer, the same verdict.
      { field: "speedo", keys: ["End", "Backspace", "7"], text: "1707", said: [] },
      { field: "old-shift", keys: ["End", "Backspace", "2"], text: "-2", said: ["New dvb table shift: -2"] },
    ];
    await withPage(link, async (page) => {
      expectEqual(timesIn(await readThrough(page), "New dvb table shift: -3"), 1, "opened from a link: the verdict in the page read through");
      for (const c of fromLink) {
        // Opened afresh each time, not as a fragment followed within the page.
        await page.goto("about:blank");
        await page.goto(link);
        await page.waitForSelector("html[data-ready=true]", { timeout: 10000 });
        await recordTimeline(page);
        const keys = await pressIn(page, c);
        await sleep(page, afterPause);
        expectEqual(JSON.stringify(await saidSoFar(page)), JSON.stringify(c.said), `opened from a link, then ${keys}: what is said once typing paused`);
      }
    });
    for (const c of cases) {
      const what = named(c.answers);
      await withPage(url, async (page) => {
        await recordTimeline(page);
        for (const [index, id] of fieldIds.entries()) {
          await page.fill(`#${id}`, c.answers[index]);
        }
        const saidAtAll = () => window.timeline.some(({ what: where, text }) => where === document.querySelector("[role=status]").id && text !== "");
        expectEqual(await waitUntil(page, saidAtAll, null, 3 * pauseMs), true, `${what}: said once typing paused`);
        const explanation = await page.textContent("#explanation");
        const once = [await page.textContent("#result"), explanation].filter((text) => text !== "");
        const said = JSON.stringify([typeof c.said === "string" ? c.said : c.said(explanation)]);
        expectEqual(JSON.stringify(await saidSoFar(page)), said, `${what}: what is said`);
        for (const part of once) {
          expectEqual(timesIn(await copied(page), part.replace(/\u00a0/g, " ")), 1, `${what}: "${part}" in what select-all copies`);
        }
        // Once said, the live region gives up its text, which the page shows.
        expectEqual(await waitUntil(page, () => document.querySelector("[role=status]").textContent === "", null, 10000), true,
          `${what}: the live region emptied once it has said the verdict`);
        const read = await readThrough(page);
        for (const part of once) {
          expectEqual(timesIn(read, part), 1, `${what}: "${part}" in the page read through`);
          expectEqual(timesIn(await copied(page), part.replace(/\u00a0/g, " ")), 1, `${what}: "${part}" in what select-all copies, later`);
        }
        // Keys that leave the verdict as it was: the pause after them says nothing.
        const keys = await pressIn(page, c.again);
        await sleep(page, afterPause);
        expectEqual(JSON.stringify(await saidSoFar(page)), said, `${what}: said once, and not again at the pause after ${keys}`);
      });
    }
  },

  // A problem waits for the word: a new one shows once typing pauses or the
  // field is left, even where another was showing, and so half a number is
  // not called wrong; a shown problem that still holds stays as keys come,
  // and one that no longer holds goes at once.
  async new_problem_waits(url) {
    const noBand = "in no band: the lowest starts at 204\u00a0MHz";
    // Each step: the keys pressed in a field (or its text filled), the
    // field's problem after each, and once typing has paused.
    const steps = [
      { field: "ram-freq", keys: [["fill:", ""]], paused: "no number" },
      { field: "ram-freq", keys: [["2", ""], ["9", ""]], paused: noBand },
      { field: "ram-freq", keys: [["3", ""], ["3", ""]], paused: "" },
      { field: "speedo", keys: [["fill:17089999999", ""]], paused: "beyond 32 bits" },
      { field: "speedo", keys: [["9", "beyond 32 bits"], ["Backspace", "beyond 32 bits"], ["Backspace", ""]], paused: "" },
      { field: "old-shift", keys: [["End", ""], ["x", ""]], paused: wholeAnswer("x") },
      { field: "old-shift", keys: [["Home", wholeAnswer("x")], ["y", ""]], paused: "no number" },
    ];
    await withPage(`${url}#old-shift=3&ram-freq=800&speedo=1708`, async (page) => {
      let typed = "3 800 1708";
      for (const step of steps) {
        const index = fieldIds.indexOf(step.field);
        await page.click(`#${step.field}`);
        await page.keyboard.press("End");
        for (const [key, shown] of step.keys) {
          if (key.startsWith("fill:")) {
            await page.fill(`#${step.field}`, key.slice(5));
          } else {
            await page.keyboard.press(key);
          }
          typed = (await Promise.all(fieldIds.map((id) => page.evaluate((field) => document.getElementById(field).value, id)))).join(" ");
          const state = await pageState(page);
          expectEqual(state.problems[index], shown, `${typed}: ${step.field}'s problem at once`);
          expectEqual(state.marked.includes(step.field), shown !== "", `${typed}: ${step.field} marked at once`);
        }
        await sleep(page, afterPause);
        const state = await pageState(page);
        expectEqual(state.problems[index], step.paused, `${typed}: ${step.field}'s problem once typing paused`);
        expectEqual(state.marked.includes(step.field), step.paused !== "", `${typed}: ${step.field} marked once typing paused`);
      }
    });
  },

  // The pause is counted from the last key: keys that come a little faster
  // than the pause say nothing and show no problem until it has passed
  // after the last of them. A machine too busy to type that fast is tried
  // again.
  async pause_after_last_key(url) {
    const gapMs = 0.6 * pauseMs;
    const keys = ["1", "7", "0", "0"];
    let judged = false;
    for (let attempt = 0; attempt < 3 && !judged; attempt += 1) {
      await withPage(`${url}#old-shift=3&ram-freq=&speedo=1708`, async (page) => {
        await page.click("#ram-freq");
        await recordTimeline(page);
        for (const key of keys) {
          await page.keyboard.press(key);
          await sleep(page, gapMs);
        }
        await sleep(page, afterPause);
        const timeline = await page.evaluate(() => window.timeline);
        const keyTimes = timeline.filter(({ what }) => what === "key").map(({ at }) => at);
        if (keyTimes.length !== keys.length || keyTimes.some((at, index) => index > 0 && at - keyTimes[index - 1] >= pauseMs)) {
          console.log(`keys ${keyTimes.map((at) => Math.round(at - keyTimes[0]))} ms apart: too slow to tell, once more`);
          return;
        }
        judged = true;
        for (const { what, text, at } of timeline.filter((event) => event.what !== "key" && event.text !== "")) {
          const sinceKey = at - Math.max(...keyTimes.filter((keyAt) => keyAt <= at));
          expectEqual(sinceKey >= pauseMs - 50, true, `"${text}" in #${what} ${Math.round(sinceKey)} ms after a key`);
        }
        const said = await saidSoFar(page);
        expectEqual(JSON.stringify(said), JSON.stringify([await page.textContent("#result")]), "said once, after the last key");
      });
    }
    expectEqual(judged, true, "keys typed faster than the pause");
  },

  // A number not in plain decimal is said how it was read, by its field as
  // it is typed, in the details, in the console's reading, and by the live
  // region once typing pauses, since a note that changes by a field is
  // never announced.
  async readings(url) {
    const cases = [
      { answers: ["010", "3200", "01600"], line: "New dvb table shift: -2",
        readings: ["010 is read as 8: a leading 0 makes it octal", "", "01600 is read as 896: a leading 0 makes it octal"],
        said: "New dvb table shift: -2. 010 is read as 8: a leading 0 makes it octal. 01600 is read as 896: a leading 0 makes it octal." },
      { answers: ["0x1F", "0X320", "-0x6AC"], line: "New dvb table shift: 31",
        readings: ["0x1F is 31, hexadecimal", "0X320 is 800, hexadecimal", "-0x6AC is -1708, hexadecimal"],
        said: "New dvb table shift: 31. 0x1F is 31, hexadecimal. 0X320 is 800, hexadecimal. -0x6AC is -1708, hexadecimal." },
      { answers: ["3", "800", "1708"], line: "New dvb table shift: 3", readings: ["", "", ""], said: "New dvb table shift: 3" },
      { answers: ["3", "0144", "1708"], line: "Invalid values!", readings: ["", "0144 is read as 100: a leading 0 makes it octal", ""],
        said: "Invalid values! The max ram freq is in no band: the lowest starts at 204\u00a0MHz. 0144 is read as 100: a leading 0 makes it octal." },
    ];
    await withPage(url, async (page) => {
      for (const c of cases) {
        const what = named(c.answers);
        for (const [index, id] of fieldIds.entries()) {
          await page.fill(`#${id}`, c.answers[index]);
        }
        const shown = await page.evaluate((ids) => ({
          line: document.getElementById("result").textContent,
          byField: ids.map((id) => document.getElementById(`${id}-reading`)?.textContent ?? ""),
          // Its text with the line breaks its style keeps: WebKit's
          // innerText drops those that white-space: pre-line shows.
          details: [...document.querySelectorAll("#details dd:not([hidden])")]
            .map((item) => `${item.previousElementSibling.textContent}: ${/^(pre|pre-wrap|pre-line|break-spaces)$/.test(getComputedStyle(item).whiteSpace)
              ? item.textContent : item.textContent.replace(/\s+/g, " ")}`),
        }), fieldIds);
        expectEqual(shown.line, c.line, `${what}: the line`);
        expectEqual(JSON.stringify(shown.byField), JSON.stringify(c.readings), `${what}: by each field, as typed`);
        const spoken = () => document.querySelector("[role=status]").textContent;
        expectEqual(await waitUntil(page, (said) => document.querySelector("[role=status]").textContent === said, c.said, 3 * pauseMs), true,
          `${what}: said once typing paused, with its readings (the live region says ${JSON.stringify(await page.evaluate(spoken))})`);
        const listed = c.readings.filter((reading) => reading !== "");
        expectEqual(JSON.stringify(shown.details.filter((item) => listed.some((reading) => item.includes(reading)))),
          JSON.stringify(listed.length ? [`Numbers read: ${listed.join("\n")}`] : []), `${what}: in the details`);
      }
    });
  },

  // A phone's keyboard neither capitalises nor corrects a number, keeps
  // letters (0x1F answers any field) and a minus sign, and its Enter key
  // says what it does: the next field, then done, which leaves the field.
  async phone_keyboards(url) {
    await withPage(url, async (page) => {
      const keyboards = await page.evaluate((ids) => ids.map((id) => {
        const input = document.getElementById(id);
        return [input.getAttribute("autocapitalize"), input.getAttribute("autocorrect"), input.spellcheck,
          ["", "text"].includes(input.inputMode), input.getAttribute("enterkeyhint")];
      }), fieldIds);
      expectEqual(JSON.stringify(keyboards), JSON.stringify([["off", "off", false, true, "next"], ["off", "off", false, true, "next"],
        ["off", "off", false, true, "done"]]), "each field's keyboard: capitalising, correcting, spelling, letters, Enter");
      const focused = () => page.evaluate(() => document.activeElement.id || document.activeElement.tagName);
      await page.click("#old-shift");
      for (const [text, next] of [["-3", "ram-freq"], ["800", "speedo"], ["1708x", "BODY"]]) {
        await page.keyboard.type(text);
        await page.keyboard.press("Enter");
        expectEqual(await focused(), next, `Enter after ${text}`);
      }
      const state = await pageState(page);
      expectEqual(state.problems[2], wholeAnswer("x"), "done: the field left shows its problem");
      // The Enter that ends an input method's composition picks its word: it moves nowhere.
      await page.focus("#old-shift");
      await page.evaluate(() => document.activeElement.dispatchEvent(new KeyboardEvent("keydown",
        { key: "Enter", isComposing: true, bubbles: true, cancelable: true })));
      expectEqual(await focused(), "old-shift", "Enter that ends a composition");
      expectEqual(await page.evaluate(() => location.hash), "#old-shift=-3&ram-freq=800&speedo=1708x", "done: the link written");
    });
  },

  // Links opened in one tab: a link over another replaces all three answers,
  // emptying those it does not name, and Back and Forward show the answers
  // of their address. The link is written as a field is left and as the
  // page is left, with a field still empty too, and never longer than a
  // browser opens.
  async link_in_one_tab(url) {
    await withPage(url, async (page) => {
      const values = () => Promise.all(fieldIds.map((id) => page.inputValue(`#${id}`)));
      const steps = [
        { go: () => page.goto(`${url}#old-shift=3&ram-freq=800&speedo=1708`), answers: ["3", "800", "1708"], line: "New dvb table shift: 3" },
        { go: () => page.goto(`${url}#old-shift=-3&speedo=1597`), answers: ["-3", "", "1597"], line: "" },
        { go: () => page.evaluate(() => { location.hash = "ram-freq=3200&old-shift=1&speedo=1"; }), answers: ["1", "3200", "1"], line: "New dvb table shift: -9" },
        { go: () => page.goBack(), answers: ["-3", "", "1597"], line: "" },
        { go: () => page.goBack(), answers: ["3", "800", "1708"], line: "New dvb table shift: 3" },
        { go: () => page.goBack(), answers: ["", "", ""], line: "" },
        { go: () => page.goForward(), answers: ["3", "800", "1708"], line: "New dvb table shift: 3" },
      ];
      for (const [index, step] of steps.entries()) {
        await step.go();
        await page.waitForFunction(() => document.documentElement.dataset.ready === "true");
        const what = `step ${index} (${await page.evaluate(() => location.hash)})`;
        expectEqual(JSON.stringify(await values()), JSON.stringify(step.answers), `${what}: the fields`);
        expectEqual((await pageState(page)).status, step.line, `${what}: the line`);
      }
    });
    const writes = [
      { answers: ["3", "800", "1708"], leave: "field", hash: "#old-shift=3&ram-freq=800&speedo=1708" },
      { answers: ["3", "800", ""], leave: "field", hash: "#old-shift=3&ram-freq=800&speedo=" },
      { answers: ["3", "800", "1708"], leave: "page", hash: "#old-shift=3&ram-freq=800&speedo=1708" },
      { answers: ["", "800", ""], leave: "page", hash: "#old-shift=&ram-freq=800&speedo=" },
      { answers: [`${"0".repeat(40000)}3`, "800", "1708"], leave: "field", hash: "" },
      // A fragment of 31997 characters: short enough alone, too long with the address before it.
      { answers: [`${"0".repeat(31960)}3`, "800", "1708"], leave: "field", hash: "" },
      // Chat apps and trackers add a query to a link they pass on: it stays.
      { query: "?from=chat", answers: ["3", "800", "1708"], leave: "field", hash: "#old-shift=3&ram-freq=800&speedo=1708" },
      { query: "?from=chat", answers: ["", "800", ""], leave: "page", hash: "#old-shift=&ram-freq=800&speedo=" },
      { query: "?from=chat", answers: [`${"0".repeat(40000)}3`, "800", "1708"], leave: "field", hash: "" },
    ];
    for (const c of writes) {
      const query = c.query ?? "";
      const what = `${query}${named(c.answers)}, the ${c.leave} left`;
      await withPage(`${url}${query}`, async (page) => {
        for (const [index, id] of fieldIds.entries()) {
          await page.focus(`#${id}`);
          await page.insertText(c.answers[index]);
        }
        if (c.leave === "field") {
          // Back to the field before: the page keeps the focus.
          await page.keyboard.press("Shift+Tab");
          const { hash, search } = await page.evaluate(() => ({ hash: location.hash, search: location.search }));
          expectEqual(named([hash]), named([c.hash]), `${what}: the fragment at once`);
          expectEqual(search, query, `${what}: the query`);
        } else {
          await page.goto("about:blank");
          await page.goBack();
          expectEqual(new URL(await page.url()).hash, c.hash, `${what}: the address gone back to`);
          expectEqual(new URL(await page.url()).search, query, `${what}: the query of the address gone back to`);
        }
        expectEqual(await page.evaluate(() => location.href.length <= 32000), true, `${what}: an address a browser opens`);
      });
    }
  },

  // Every way a person leaves the page and comes back, with each browser's
  // back-forward cache as it ships: to another site, to another page of
  // this site or to about:blank, each by the address bar (goto) and back;
  // and Back to the site the page was opened from, then Forward. Answers
  // typed, and then a correction made after the fields were left, stand on
  // return in the fields, the line and the link, once typing has paused.
  async departures(url) {
    const other = await serve(siteDir);
    const otherSite = `${other.url.replace("127.0.0.1", "localhost")}.test-elsewhere`;
    const sameSite = `${site.url}.test-elsewhere`;
    const ways = [
      { to: "another site", leave: (page) => page.goto(otherSite), back: (page) => page.goBack() },
      { to: "a page of this site", leave: (page) => page.goto(sameSite), back: (page) => page.goBack() },
      { to: "about:blank", leave: (page) => page.goto("about:blank"), back: (page) => page.goBack() },
      { to: "the site before, by Back", from: otherSite, leave: (page) => page.goBack(), back: (page) => page.goForward() },
    ];
    const flows = [
      { what: "3 Tab 3200 Tab 1708 typed", keys: async (page) => {
        await page.click("#old-shift");
        for (const key of ["3", "Tab", "3", "2", "0", "0", "Tab", "1", "7", "0", "8"]) {
          await page.keyboard.press(key);
        }
      }, answers: ["3", "3200", "1708"], line: "New dvb table shift: -6" },
      { what: "the speedo corrected to 1597", keys: async (page) => {
        await page.click("#speedo");
        for (const key of ["End", "Backspace", "Backspace", "Backspace", "Backspace", "1", "5", "9", "7"]) {
          await page.keyboard.press(key);
        }
      }, answers: ["3", "3200", "1597"], line: "New dvb table shift: -7" },
    ];
    try {
      for (const way of ways) {
        await withPage(url, async (page) => {
          for (const flow of flows) {
            const what = `${flow.what}, then to ${way.to} and back`;
            await flow.keys(page);
            await sleep(page, afterPause);
            await way.leave(page);
            await way.back(page);
            await page.waitForFunction(() => document.documentElement.dataset.ready === "true");
            const shown = await page.evaluate((ids) => ({
              answers: ids.map((id) => document.getElementById(id).value),
              line: document.getElementById("result").textContent,
              hash: location.hash,
            }), fieldIds);
            expectEqual(JSON.stringify(shown.answers), JSON.stringify(flow.answers), `${what}: the fields`);
            expectEqual(shown.line, flow.line, `${what}: the line`);
            expectEqual(shown.hash, `#${new URLSearchParams(fieldIds.map((id, index) => [id, flow.answers[index]]))}`, `${what}: the link`);
          }
        }, { prepare: way.from ? (page) => page.goto(way.from) : undefined, elsewhere: other.url.replace("127.0.0.1", "localhost") });
      }
    } finally {
      other.close();
    }
  },

  // The page's policy allows exactly what it uses: its inline scripts and
  // style by hash, compiling its core, its icon, manifest and worker.
  async policy(url) {
    await withPage(url, async (page) => {
      const policy = await page.getAttribute("meta[http-equiv=Content-Security-Policy]", "content");
      const directives = Object.fromEntries(policy.split(";").map((directive) => directive.trim().split(/\s+/))
        .map(([name, ...values]) => [name, values.map((value) => (value.startsWith("'sha256-") ? "hash" : value)).join(" ")]));
      expectEqual(JSON.stringify(directives), JSON.stringify({
        "default-src": "'none'", "script-src": "hash hash 'wasm-unsafe-eval'", "style-src": "hash", "img-src": "'self'",
        "manifest-src": "'self'", "worker-src": "'self'", "base-uri": "'none'", "form-action": "'none'",
      }), "the policy's directives");
    });
  },

  // On paper, in either colour scheme: dark ink on white, and the chosen
  // cell, its row and the result still marked, in ink rather than tint.
  async print(url) {
    for (const colorScheme of ["light", "dark"]) {
      await withPage(url, async (page) => {
        await statusFor(page, ["3", "2933", "1708"]);
        // A real print where the engine's driver has one: the result on paper.
        const pdf = page.can.pdf ? await page.pdf() : null;
        if (pdf) {
          const file = join(mkdtempSync(join(tmpdir(), "dvb-shift-print-")), "page.pdf");
          writeFileSync(file, pdf);
          const text = spawnSync("pdftotext", [file, "-"], { encoding: "utf8" });
          expectEqual(text.status === 0 && text.stdout.replace(/\s+/g, " ").includes("New dvb table shift: -3"), true,
            `printed in the ${colorScheme} scheme: the result on paper (${text.error?.message ?? "pdftotext from poppler-utils"})`);
          rmSync(dirname(file), { recursive: true, force: true });
        } else {
          cannot("a print (WebDriver has none in WebKitWebDriver): the print rules are applied through the CSSOM");
        }
        if (!page.can.printMedia) {
          cannot("print media emulated (CDP only): the print rules are applied on screen through the CSSOM");
        }
        await page.emulatePrint();
        const printed = await page.evaluate(() => {
          const style = (element) => getComputedStyle(element);
          const dark = (colour) => colour.match(/\d+/g).slice(0, 3).every((channel) => Number(channel) < 100);
          const cell = document.querySelector("#tables td[aria-current=true]");
          const neighbour = cell.previousElementSibling;
          return {
            ink: dark(style(document.body).color) && style(document.body).backgroundColor === "rgb(255, 255, 255)",
            cellInk: style(cell).outlineStyle === "solid" && parseFloat(style(cell).outlineWidth) >= 2 && dark(style(cell).outlineColor),
            rowInk: parseFloat(style(neighbour).borderTopWidth) > parseFloat(style(document.querySelector("#tables td:not([aria-current])")).borderTopWidth),
            resultMarked: parseFloat(style(document.getElementById("result")).borderLeftWidth) > 0,
          };
        });
        for (const [what, yes] of Object.entries(printed)) {
          expectEqual(yes, true, `printed in the ${colorScheme} scheme: ${what}`);
        }
      }, { options: { colorScheme } });
    }
  },

  // Text browsers run no script: they show the tables and the line that
  // the page needs JavaScript, and no form, term or sentence left dangling.
  async text_browsers() {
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
  },

  // Screenshots on screen and printed, in both colour schemes; on a small
  // landscape phone (640x360) the result shows without scrolling once the
  // answers are typed.
  async screenshots(url) {
    mkdirSync(screenshotDir, { recursive: true });
    const shots = [
      [320, 640, "light", "screen"], [360, 740, "light", "screen"], [360, 740, "dark", "screen"], [640, 360, "light", "screen"],
      [1280, 800, "light", "screen"], [1280, 800, "dark", "screen"], [800, 1100, "dark", "print"],
    ];
    for (const [width, height, colorScheme, media] of shots) {
      await withPage(url, async (page) => {
        await statusFor(page, ["3", "2933", "1708"]);
        const resultInView = await page.evaluate(() => {
          const box = document.getElementById("result").getBoundingClientRect();
          return box.top >= 0 && box.bottom <= window.innerHeight;
        });
        expectEqual(resultInView, true, `at ${width}x${height}, the result without scrolling`);
        if (media === "print") {
          await page.emulatePrint();
        }
        const file = join(screenshotDir, `page-${engine}-${width}x${height}-${colorScheme}-${media}.png`);
        await page.screenshot({ path: file, fullPage: true });
        const overflow = await page.evaluate(() => document.documentElement.scrollWidth > window.innerWidth);
        expectEqual(overflow, false, `no sideways scrolling at ${width} px`);
        console.log(`screenshot: ${file}`);
      }, { options: { viewport: { width, height }, colorScheme } });
    }
  },
};

if (!checks[check]) {
  console.error(`no such check: ${check}`);
  process.exit(2);
}
site = await serve(siteDir);
try {
  await checks[check](`${site.url}index.html`);
} finally {
  site.close();
}
if (failures.length > 0) {
  console.error([...new Set(failures)].join("\n"));
  process.exit(1);
}
console.log(`${check}: passed`);
