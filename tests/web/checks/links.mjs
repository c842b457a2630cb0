// The link that carries the answers: written as a field or the page is
// left, opened afresh or over another in one tab, and never more than text.
import {
  expectEqual, failures, fieldIds, fileUrl, pageState, shortened, site, withPage,
} from "../harness.mjs";

// The answers travel in the link: leaving a field writes them to the
// fragment without a history entry, and the link opened in a fresh
// browser, hosted or from disk, refills the fields and shows the result.
export async function link_round_trip(url) {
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
}

// A link is only ever text for the fields: markup in it makes no element,
// runs nothing and asks for nothing; the field holds it as written and is
// judged like any other text.
export async function markup_in_link(url) {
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
}

// Links opened in one tab: a link over another replaces all three answers,
// emptying those it does not name, and Back and Forward show the answers
// of their address. The link is written as a field is left and as the
// page is left, with a field still empty too, and never longer than a
// browser opens.
export async function link_in_one_tab(url) {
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
    const what = `${query}${shortened(c.answers)}, the ${c.leave} left`;
    await withPage(`${url}${query}`, async (page) => {
      for (const [index, id] of fieldIds.entries()) {
        await page.focus(`#${id}`);
        await page.insertText(c.answers[index]);
      }
      if (c.leave === "field") {
        // Back to the field before: the page keeps the focus.
        await page.keyboard.press("Shift+Tab");
        const { hash, search } = await page.evaluate(() => ({ hash: location.hash, search: location.search }));
        expectEqual(shortened([hash]), shortened([c.hash]), `${what}: the fragment at once`);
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
}
