// Drives the page in the system's Chromium and checks one thing, named by the
// first argument; then the site folder, the dialogue cases (from the console's
// own case table) and the folder for screenshots.
import { mkdirSync, readFileSync } from "node:fs";
import { join, resolve } from "node:path";
import { pathToFileURL } from "node:url";
import { createRequire } from "node:module";
import { launch, serve } from "./chromium.mjs";

const [check, siteDir, casesFile, screenshotDir] = process.argv.slice(2);
const require = createRequire(import.meta.url);

const failures = [];
function expectEqual(actual, expected, what) {
  if (actual !== expected) {
    failures.push(`${what}: expected ${JSON.stringify(expected)}, got ${JSON.stringify(actual)}`);
  }
}

// Opens `url` in a browser of its own, waits until the page is ready (or,
// with `readyAs` "false", has given up), runs `body` on it, and records
// page errors and any request beyond the site. `beforePage` runs in the page
// before any of its own scripts.
async function withPage(url, body, { options = {}, readyAs = "true", beforePage } = {}) {
  const browser = await launch(options);
  try {
    const { page } = browser;
    if (beforePage) {
      await page.addInitScript(beforePage);
    }
    const requests = [];
    page.on("request", (request) => requests.push(request.url()));
    page.on("pageerror", (error) => failures.push(`page error: ${error.message}`));
    await page.goto(url);
    await page.waitForSelector(`html[data-ready=${readyAs}]`, { timeout: 10000 });
    await body(page);
    const base = new URL(".", url).href;
    for (const request of requests) {
      if (!request.startsWith(base) && !request.startsWith("data:")) {
        failures.push(`a request beyond the site's own files: ${request}`);
      }
    }
  } finally {
    await browser.close();
  }
}

async function statusFor(page, answers) {
  for (const [index, id] of ["#old-shift", "#ram-freq", "#speedo"].entries()) {
    await page.fill(id, answers[index] ?? "");
  }
  return (await page.textContent("[role=status]")).trim();
}

const hexText = (hex) => Buffer.from(hex, "hex").toString("latin1");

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
        { answers: ["", "800", "1708"], status: invalid, problem: ["#old-shift-problem", "no number"] },
        { answers: ["3", "800 1708", "1708"], status: invalid, problem: ["#ram-freq-problem", "text after the number"] },
        { answers: ["3", "800MHz", "1708"], status: invalid, problem: ["#ram-freq-problem", "text after the number"] },
        { answers: ["  3 ", "\t800  ", " 1708"], status: "New dvb table shift: 3" },
        { answers: ["3", "800", "99999999999"], status: invalid, problem: ["#speedo-problem", "beyond 32 bits"] },
        { answers: ["-0x3", "3200", "1597"], status: "New dvb table shift: -13" },
      ];
      for (const c of cases) {
        expectEqual(await statusFor(page, c.answers), c.status, JSON.stringify(c.answers));
        if (c.problem) {
          expectEqual((await page.textContent(c.problem[0])).trim(), c.problem[1], `${c.problem[0]} for ${JSON.stringify(c.answers)}`);
          expectEqual(await page.getAttribute(c.problem[0].replace("-problem", ""), "aria-invalid"), "true", "marked invalid");
        }
      }
      // What lies behind a verdict, and the cells the answers chose.
      const details = () => page.$$eval("#details dd", (items) => items.map((item) => item.textContent));
      await statusFor(page, ["2", "2666", "1600"]);
      expectEqual(JSON.stringify(await details()), JSON.stringify([
        "row 6, from 2666 MHz to below 2933 MHz", "1 (speedo 1598 to 1708)", "voltage 800", "voltage 800"]),
      "details of row 6, process id 1");
      expectEqual(await page.textContent("table:first-of-type td.chosen"), "750", "old table's chosen cell");
      expectEqual(await page.textContent("table:last-of-type td.chosen"), "825", "new table's chosen cell");
      await statusFor(page, ["-31", "3200", "-1"]);
      expectEqual(JSON.stringify(await details()), JSON.stringify([
        "row 8, from 3200 MHz up", "2 (speedo 1709 and above, or negative)", "voltage 0"]),
      "details of a zero voltage in the last band");
      await statusFor(page, ["0", "1331", "0"]);
      expectEqual((await details())[0], "row 0, from 204 MHz to below 1331.2 MHz", "row 0's band");
    });
  },

  async opened_from_disk() {
    const url = pathToFileURL(join(resolve(siteDir), "index.html")).href;
    await withPage(url, async (page) => {
      expectEqual(await statusFor(page, ["3", "800", "1708"]), "New dvb table shift: 3", "over file://");
    });
  },

  async accessibility(url) {
    const axe = readFileSync(require.resolve("axe-core/axe.min.js"), "utf8");
    for (const colorScheme of ["light", "dark"]) {
      await withPage(url, async (page) => {
        await statusFor(page, ["3", "abc", "1708"]);
        await page.addScriptTag({ content: axe });
        const results = await page.evaluate(() => window.axe.run());
        for (const violation of results.violations) {
          failures.push(`${colorScheme}: ${violation.id}: ${violation.help} (${violation.nodes.length} nodes)`);
        }
      }, { options: { colorScheme, bypassCSP: true } });
    }
  },

  // A browser without WebAssembly gets a clear message instead of a form.
  async without_webassembly(url) {
    await withPage(url, async (page) => {
      expectEqual(await page.isVisible("#no-wasm"), true, "the message is shown");
      expectEqual(await page.isVisible("#answers"), false, "the form is hidden");
      expectEqual((await page.textContent("[role=status]")).trim(), "", "no verdict");
    }, { readyAs: "false", beforePage: () => { delete globalThis.WebAssembly; } });
  },

  // Every width from the narrowest phone to a desktop, and 200 % zoom: the
  // page never scrolls sideways and nothing lies over anything else, with
  // answers that choose a row, that reach the top band (up to 4294967 MHz),
  // that leave a zero voltage to explain, and that fall in no band. Between
  // about 592 and 668 px both tables once stood side by side without room,
  // so that band is tried at every pixel.
  async layout(url) {
    const answerSets = [["3", "2933", "1708"], ["3", "3200", "1708"], ["-31", "3200", "-1"], ["0", "-1", "1800"]];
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
      return found;
    });
    await withPage(url, async (page) => {
      for (const answers of answerSets) {
        await statusFor(page, answers);
        expectEqual(await page.locator("#tables table").count(), 2, "two tables drawn");
        for (const width of widths) {
          // Every width for the answers that choose a row, every 24th pixel for the rest.
          if (answers !== answerSets[0] && width % 24 !== 8) {
            continue;
          }
          await page.setViewportSize({ width, height: 720 });
          for (const problem of await problemsAt(page)) {
            failures.push(`${width} px, answers ${JSON.stringify(answers)}: ${problem}`);
          }
        }
      }
    });
    // 200 % zoom: a window of 1280 or 640 device pixels shows 640 or 320 CSS pixels.
    for (const width of [640, 320]) {
      await withPage(url, async (page) => {
        for (const answers of answerSets) {
          await statusFor(page, answers);
          for (const problem of await problemsAt(page)) {
            failures.push(`${width} px at 200 %, answers ${JSON.stringify(answers)}: ${problem}`);
          }
        }
      }, { options: { viewport: { width, height: 400 }, deviceScaleFactor: 2 } });
    }
  },

  async screenshots(url) {
    mkdirSync(screenshotDir, { recursive: true });
    for (const [width, height] of [[360, 740], [1280, 800]]) {
      await withPage(url, async (page) => {
        await statusFor(page, ["3", "2933", "1708"]);
        const file = join(screenshotDir, `page-${width}x${height}.png`);
        await page.screenshot({ path: file, fullPage: true });
        const overflow = await page.evaluate(() => document.documentElement.scrollWidth > window.innerWidth);
        expectEqual(overflow, false, `no sideways scrolling at ${width} px`);
        console.log(`screenshot: ${file}`);
      }, { options: { viewport: { width, height } } });
    }
  },
};

if (!checks[check]) {
  console.error(`no such check: ${check}`);
  process.exit(2);
}
const server = await serve(siteDir);
try {
  await checks[check](`${server.url}index.html`);
} finally {
  server.close();
}
if (failures.length > 0) {
  console.error(failures.join("\n"));
  process.exit(1);
}
console.log(`${check}: passed`);
