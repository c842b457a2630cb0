// How the page looks and is taken away: every width and zoom, the result
// taken whole, on paper, and screenshots.
import { spawnSync } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import {
  engine, expectEqual, failures, notChecked, screenshotDir, shortened, statusFor, withPage,
} from "../harness.mjs";

// Every width from the narrowest phone to a desktop, and 200 % zoom: the
// page never scrolls sideways and nothing lies over anything else, with
// answers that choose a row, that reach the top band (up to 4294967 MHz),
// that leave a zero voltage or a new shift beyond 32 bits to explain, and
// that fall in no band. Between
// about 592 and 668 px both tables once stood side by side without room,
// so that band is tried at every pixel.
export async function layout(url) {
  const answerSets = [["3", "2933", "1708"], ["3", "3200", "1708"], ["-31", "3200", "-1"], ["0", "-1", "1800"],
    ["-0x80000000", "4294967", "1708"]];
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
        notChecked("200 % zoom (its driver sets no device scale): 640 and 320 CSS px are tried at 100 %");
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
}

// The new shift is what a person takes away: the largest text on the
// page, taken whole with its sign by one click or a double-click, in its
// middle or at either edge, in every engine (engines differ in where a word ends
// beside its sign and the colon before it); the title reads as a title,
// in the text's colour; a failure is in the problem colour.
export async function result_taken_whole(url) {
  await withPage(url, async (page) => {
    const cases = [
      { answers: ["-3", "800", "1708"], line: "New dvb table shift: -3", taken: "-3" },
      { answers: ["-0x3", "3200", "1597"], line: "New dvb table shift: -13", taken: "-13" },
      { answers: ["3", "800", "1708"], line: "New dvb table shift: 3", taken: "3" },
      { answers: ["2147483647", "800", "0"], line: "New dvb table shift: 2147483647", taken: "2147483647" },
      { answers: ["3", "abc", "1708"], line: "Invalid values!" },
    ];
    for (const c of cases) {
      const what = shortened(c.answers);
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
}

// On paper, in either colour scheme: dark ink on white, and the chosen
// cell, its row and the result still marked, in ink rather than tint.
export async function print(url) {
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
        notChecked("a print (WebDriver has none in WebKitWebDriver): the print rules are applied through the CSSOM");
      }
      if (!page.can.printMedia) {
        notChecked("print media emulated (CDP only): the print rules are applied on screen through the CSSOM");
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
}

// Screenshots on screen and printed, in both colour schemes; on a small
// landscape phone (640x360) the result shows without scrolling once the
// answers are typed.
export async function screenshots(url) {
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
}
