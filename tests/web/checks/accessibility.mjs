// What assistive technology meets: axe-core's rules and each field's
// description.
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { expectEqual, failures, notChecked, pageState, statusFor, withPage } from "../harness.mjs";

const require = createRequire(import.meta.url);

// axe-core, run by the engine itself, on a first visit, with a result
// and with an invalid answer, in both colour schemes.
export async function accessibility(url) {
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
        notChecked("the accessibility tree (CDP only): each field's description is read from its aria-describedby instead");
        described = await page.evaluate(() => [...document.querySelectorAll("input")].map((input) => (input.getAttribute("aria-describedby") ?? "")
          .split(/\s+/).map((id) => document.getElementById(id)?.textContent.trim() ?? "").join(" ").trim()));
      }
      const { problems } = await pageState(page);
      expectEqual(JSON.stringify(described), JSON.stringify([problems[0], "0x320 is 800, hexadecimal", problems[2]]),
        `${colorScheme}: each field described by its problem or its reading`);
    }, { options: { colorScheme } });
  }
}
