// The console's dialogue in the form: every case whose answers stand one
// to a line, what only a form has, characters beyond ASCII, and how a
// number was read.
import { readFileSync } from "node:fs";
import {
  casesFile, expectEqual, failures, fieldIds, pageState, shortened, statusFor, wholeAnswer, withPage,
} from "../harness.mjs";

const fromHex = (hex) => Buffer.from(hex, "hex").toString("latin1");

// Every console case whose answers stand one to a line, typed one to a field.
export async function dialogue_cases(url) {
  const cases = JSON.parse(readFileSync(casesFile, "utf8"));
  let typed = 0;
  await withPage(url, async (page) => {
    for (const c of cases) {
      const lines = fromHex(c.input).split("\n");
      if (lines.at(-1) === "") {
        lines.pop();
      }
      if (lines.length !== 3) {
        continue;
      }
      typed += 1;
      const answers = lines.map((line) => line.replace(/\r$/, ""));
      const expected = fromHex(c.result).replace(/\n$/, "");
      expectEqual(await statusFor(page, answers), expected, c.name);
    }
  });
  if (typed < 20) {
    failures.push(`only ${typed} cases had one answer a line`);
  }
  console.log(`${typed} dialogue cases typed into the form`);
}

// What only a form has: an empty field, two numbers in one, trailing text,
// white space around a number, and each field's reason.
export async function form_only_cases(url) {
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
      expectEqual(await statusFor(page, c.answers), c.status, shortened(c.answers));
      const typed = await Promise.all(fieldIds.map((id) => page.inputValue(`#${id}`)));
      expectEqual(JSON.stringify(typed), JSON.stringify(c.answers), `${shortened(c.answers)}: the fields hold the text as typed`);
      if (c.problem) {
        expectEqual((await page.textContent(c.problem[0])).trim(), c.problem[1], `${c.problem[0]} for ${shortened(c.answers)}`);
        expectEqual(await page.getAttribute(c.problem[0].replace("-problem", ""), "aria-invalid"), "true", "marked invalid");
      }
    }
    // What lies behind a verdict, and the cells the answers chose, each
    // marked for assistive technology and standing in its marked row; a
    // frequency in no band chooses no cell, names its reason at the
    // field, and still says the process id.
    const detailCases = [
      { answers: ["2", "2666", "1600"], details: ["Band: 2666 to 2932 MHz", "Process id: 1 (speedo 1598 to 1708)",
        "Old shift on the old table: 750 + 2 × 25 = 800", "New shift on the new table: 825 − 1 × 25 = 800"], chosen: ["750", "825"] },
      { answers: ["-31", "3200", "-1"], details: ["Band: 3200 to 4294967 MHz", "Process id: 2 (speedo 1709 and above, or negative)",
        "Old shift on the old table: 775 − 31 × 25 = 0"], chosen: ["775", "1000"], explained: /-31.*3200 MHz.*speedo -1.*0/ },
      { answers: ["0", "1331", "0"], details: ["Band: 204 to 1331 MHz", "Process id: 0 (speedo 0 to 1597)",
        "Old shift on the old table: 637 + 0 × 25 = 637", "New shift on the new table: 637 + 0 × 25 = 637"], chosen: ["637", "637"] },
      { answers: ["0", "-1", "1800"], details: ["Process id: 2 (speedo 1709 and above, or negative)"], chosen: [], noBand: true },
      { answers: ["3", "100", "1708"], details: ["Process id: 1 (speedo 1598 to 1708)"], chosen: [], noBand: true },
      { answers: ["3", "4294968", "1708"], details: ["Process id: 1 (speedo 1598 to 1708)"], chosen: [], noBand: true },
    ];
    for (const c of detailCases) {
      await statusFor(page, c.answers);
      const what = shortened(c.answers);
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
}

// Fields of characters beyond ASCII, pasted: the core is handed their
// UTF-8 bytes, however many, and names the character that stops each
// field, while the fields after it still reach it whole.
export async function multibyte_fields(url) {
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
      const what = shortened(c.answers);
      expectEqual(await statusFor(page, c.answers), invalid, what);
      const state = await pageState(page);
      expectEqual(JSON.stringify(state.problems), JSON.stringify(c.problems), `${what}: each field's problem`);
      // What the fields after the first give is still shown: the band of
      // 800 MHz and the speedo's range, where they hold numbers.
      const details = await page.evaluate(() => [...document.querySelectorAll("#details dd:not([hidden])")].map((item) => item.textContent));
      expectEqual(details.includes("204 to 1331 MHz"), c.problems[1] === "", `${what}: the band (${details})`);
      expectEqual(details.includes("1 (speedo 1598 to 1708)"), c.problems[2] === "", `${what}: the speedo range (${details})`);
    }
    // After the largest field, a small answer is still read afresh.
    expectEqual(await statusFor(page, ["3", "800", "1708"]), "New dvb table shift: 3", "a result after them");
  });
}

// A number not in plain decimal is said how it was read, by its field as
// it is typed and in the details, in the console's reading.
export async function readings(url) {
  const cases = [
    { answers: ["010", "3200", "01600"], line: "New dvb table shift: -2",
      readings: ["010 is read as 8: a leading 0 makes it octal", "", "01600 is read as 896: a leading 0 makes it octal"] },
    { answers: ["0x1F", "0X320", "-0x6AC"], line: "New dvb table shift: 31",
      readings: ["0x1F is 31, hexadecimal", "0X320 is 800, hexadecimal", "-0x6AC is -1708, hexadecimal"] },
    { answers: ["3", "800", "1708"], line: "New dvb table shift: 3", readings: ["", "", ""] },
  ];
  await withPage(url, async (page) => {
    for (const c of cases) {
      const what = shortened(c.answers);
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
      const listed = c.readings.filter((reading) => reading !== "");
      expectEqual(JSON.stringify(shown.details.filter((item) => listed.some((reading) => item.includes(reading)))),
        JSON.stringify(listed.length ? [`Numbers read: ${listed.join("\n")}`] : []), `${what}: in the details`);
    }
  });
}
