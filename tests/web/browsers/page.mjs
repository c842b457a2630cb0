// The page API every check is written in, the same in each engine: what
// the page itself can do is done in the page, and each engine's driver
// (puppeteer.mjs, webkit.mjs) gives only the primitives: evaluate, the
// mouse and keys, the window, pictures. A page's `can` says what its
// engine's driver can do that not every one can: a check asks there, and
// says what it checks instead.
import { setTimeout as sleep } from "node:timers/promises";

// Key names as the checks write them: "Shift+Tab" holds Shift.
export const chord = (key) => (key.length > 1 && key.includes("+") ? key.split("+") : [key]);

export class Page {
  // Runs `fn` (a function, or a script's source) in the page with `arg`; a
  // promise it returns is waited for.
  async evaluate() { throw new Error("evaluate is the engine's"); }

  async waitForFunction(fn, arg, { timeout = 10000 } = {}) {
    const end = Date.now() + timeout;
    for (;;) {
      try {
        const value = await this.evaluate(fn, arg);
        if (value) {
          return value;
        }
      } catch (error) {
        // A page between two documents answers nothing yet.
        if (Date.now() > end) {
          throw error;
        }
      }
      if (Date.now() > end) {
        throw new Error(`waited ${timeout} ms for ${String(fn).slice(0, 120)}`);
      }
      await sleep(50);
    }
  }

  // Through the page's own history, since a step back may stay within the
  // document (a fragment), which is no navigation to wait for: done once
  // the address is another.
  async traverse(step) {
    const before = await this.url();
    await this.evaluate((by) => { setTimeout(() => history.go(by), 0); }, step);
    const end = Date.now() + 5000;
    while (Date.now() < end && await this.url().catch(() => before) === before) {
      await sleep(50);
    }
    await this.heardOfAddress();
  }

  // The address changes before the page hears of it (hashchange, popstate).
  heardOfAddress() {
    return this.evaluate(() => new Promise((done) => { requestAnimationFrame(() => setTimeout(done, 0)); })).catch(() => {});
  }

  goBack() {
    return this.traverse(-1);
  }

  goForward() {
    return this.traverse(1);
  }

  waitForTimeout(ms) {
    return sleep(ms);
  }

  waitForSelector(selector, options) {
    return this.waitForFunction((found) => document.querySelector(found) !== null, selector, options);
  }

  textContent(selector) {
    return this.evaluate((found) => document.querySelector(found)?.textContent ?? null, selector);
  }

  innerText(selector) {
    return this.evaluate((found) => document.querySelector(found)?.innerText ?? null, selector);
  }

  inputValue(selector) {
    return this.evaluate((found) => document.querySelector(found).value, selector);
  }

  getAttribute(selector, name) {
    return this.evaluate(([found, attribute]) => document.querySelector(found)?.getAttribute(attribute) ?? null, [selector, name]);
  }

  count(selector) {
    return this.evaluate((found) => document.querySelectorAll(found).length, selector);
  }

  isVisible(selector) {
    return this.evaluate((found) => {
      const element = document.querySelector(found);
      return element !== null && element.getClientRects().length > 0 && getComputedStyle(element).visibility !== "hidden";
    }, selector);
  }

  focus(selector) {
    return this.evaluate((found) => document.querySelector(found).focus(), selector);
  }

  // As a person pastes over a field's text: focused, all of it selected and
  // replaced, by the browser's own editing, so that leaving the field
  // afterwards is a change as after typing.
  fill(selector, text) {
    return this.evaluate(([found, value]) => {
      const field = document.querySelector(found);
      field.focus();
      field.select();
      if (value === "" ? !document.execCommand("delete") : !document.execCommand("insertText", false, value)
          || field.value !== value) {
        field.value = value;
        field.dispatchEvent(new InputEvent("input", { bubbles: true, inputType: "insertText", data: value }));
      }
    }, [selector, text]);
  }

  // The rectangle of the first match, in the viewport.
  box(selector) {
    return this.evaluate((found) => {
      const element = document.querySelector(found);
      element.scrollIntoView({ block: "center", inline: "center" });
      const { x, y, width, height } = element.getBoundingClientRect();
      return { x, y, width, height };
    }, selector);
  }

  // A click at the element's middle, or at `at` (fractions of its width and height).
  async click(selector, { count = 1, at = [0.5, 0.5] } = {}) {
    const box = await this.box(selector);
    await this.mouseClick(box.x + box.width * at[0], box.y + box.height * at[1], count);
  }

  dblclick(selector, options = {}) {
    return this.click(selector, { ...options, count: 2 });
  }

  // Text put in where the caret is, as an input method or a paste does: one
  // edit, however long.
  insertText(text) {
    return this.evaluate((value) => { document.execCommand("insertText", false, value); }, text);
  }

  // The print rules applied on screen, through the CSSOM: every rule for
  // print made a rule for all media, and every rule for the screen alone
  // set aside, as the browser does when it prints.
  printRulesOnScreen() {
    return this.evaluate(() => {
      const visit = (rules) => {
        for (const rule of rules) {
          if (rule instanceof CSSMediaRule) {
            const media = rule.media.mediaText;
            if (/\bprint\b/.test(media)) {
              rule.media.mediaText = media.replace(/\bprint\b/g, "all");
            } else if (/\bscreen\b/.test(media)) {
              rule.media.mediaText = "not all";
            }
            visit(rule.cssRules);
          }
        }
      };
      for (const sheet of document.styleSheets) {
        visit(sheet.cssRules);
      }
    });
  }
}
