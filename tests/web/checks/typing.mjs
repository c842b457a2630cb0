// The page as a person types: nothing judged on a first visit, problems and
// the spoken verdict waiting for a pause, the line written only when it
// changes, and a phone's keyboard.
import {
  expectEqual, fieldIds, pageState, shortened, statusFor, wholeAnswer, withPage,
} from "../harness.mjs";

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
const copied = (page) => page.evaluate(() => {
  getSelection().selectAllChildren(document.body);
  const text = getSelection().toString();
  getSelection().removeAllRanges();
  return text;
});
const timesIn = (text, part) => text.split(part).length - 1;

// A first visit judges nothing: no field is marked and no verdict shows
// until a field is typed in and left, and no status until all three hold
// text. The page speaks in its own terms, of no console program that a
// visitor may never have met.
export async function first_visit(url) {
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
}

// The line is written only when it changes: keystrokes that keep it
// (white space after a number, an invalid answer made invalid otherwise)
// leave it alone, so that nothing is laid out or painted again.
export async function status_only_when_changed(url) {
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
}

// Errors wait for the word: while a person types, the result follows
// every key but no new problem shows and nothing is said; once typing
// pauses the field's problem shows and the live region says the verdict
// with its reason, once. Leaving the field shows the problem at once.
export async function errors_wait(url) {
  const cases = [
    { field: "ram-freq", keys: "2933", others: ["3", "", "1708"], lines: ["Invalid values!", "Invalid values!", "New dvb table shift: 3", "New dvb table shift: -3"],
      problem: "", said: "New dvb table shift: -3" },
    { field: "old-shift", keys: "3x", others: ["", "800", "1708"], lines: ["New dvb table shift: 3", "Invalid values!"],
      problem: wholeAnswer("x"), said: `Invalid values! The old dvb shift has ${wholeAnswer("x")}.` },
    { field: "ram-freq", keys: "100", others: ["3", "", "1708"], lines: ["Invalid values!", "Invalid values!", "Invalid values!"],
      problem: "in no band: the lowest starts at 204 MHz", said: "Invalid values! The max ram freq is in no band: the lowest starts at 204 MHz." },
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
      });
    }
  }
}

// The verdict once: said once when typing pauses, and not again at a
// later pause while it stays the same (keys that change nothing of it: a
// space after a number, a digit typed again), and then held once in what
// a screen reader reads through and in what select-all and copy take, the
// line and the explanation of a zero voltage alike.
export async function verdict_once(url) {
  const cases = [
    { answers: ["-3", "800", "1708"], said: "New dvb table shift: -3", again: { field: "speedo", keys: ["End", "Space"], text: "1708 " } },
    { answers: ["-31", "3200", "-1"], said: (explanation) => `Invalid values! ${explanation}`,
      again: { field: "old-shift", keys: ["End", "Backspace", "1"], text: "-31" } },
    { answers: ["3", "100", "1708"], said: "Invalid values! The max ram freq is in no band: the lowest starts at 204 MHz.",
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
    const what = shortened(c.answers);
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
        expectEqual(timesIn(await copied(page), part), 1, `${what}: "${part}" in what select-all copies`);
      }
      // Once said, the live region gives up its text, which the page shows.
      expectEqual(await waitUntil(page, () => document.querySelector("[role=status]").textContent === "", null, 10000), true,
        `${what}: the live region emptied once it has said the verdict`);
      const read = await readThrough(page);
      for (const part of once) {
        expectEqual(timesIn(read, part), 1, `${what}: "${part}" in the page read through`);
        expectEqual(timesIn(await copied(page), part), 1, `${what}: "${part}" in what select-all copies, later`);
      }
      // Keys that leave the verdict as it was: the pause after them says nothing.
      const keys = await pressIn(page, c.again);
      await sleep(page, afterPause);
      expectEqual(JSON.stringify(await saidSoFar(page)), said, `${what}: said once, and not again at the pause after ${keys}`);
    });
  }
}

// A problem waits for the word: a new one shows once typing pauses or the
// field is left, even where another was showing, and so half a number is
// not called wrong; a shown problem that still holds stays as keys come,
// and one that no longer holds goes at once.
export async function new_problem_waits(url) {
  const noBand = "in no band: the lowest starts at 204 MHz";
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
}

// The pause is counted from the last key: keys that come a little faster
// than the pause say nothing and show no problem until it has passed
// after the last of them. A machine too busy to type that fast is tried
// again.
export async function pause_after_last_key(url) {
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
}

// A phone's keyboard neither capitalises nor corrects a number, keeps
// letters (0x1F answers any field) and a minus sign, and its Enter key
// says what it does: the next field, then done, which leaves the field.
export async function phone_keyboards(url) {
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
    expectEqual(await page.evaluate(() => location.hash), "#old-shift=-3&ram-freq=800&speedo=1708x", "done: the link written");
  });
}
