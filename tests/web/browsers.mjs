// The three engines a visitor's browser is built on, each from the
// machine's own packages and on a fresh profile, behind one page API, so
// that a check is written once: Chromium (over CDP) and Firefox ESR (over
// WebDriver BiDi), both driven by puppeteer-core, and WebKitGTK's
// MiniBrowser, driven through WebKitWebDriver by the few classic WebDriver
// requests below, on an Xvfb display of its own. And a static server for a
// folder on loopback, which also puts a test's script first into the page.
import { spawn } from "node:child_process";
import { createHash } from "node:crypto";
import { createServer } from "node:http";
import { accessSync, constants, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { delimiter, extname, join, resolve } from "node:path";
import puppeteer from "puppeteer-core";

export const engines = ["chromium", "firefox", "webkit"];
const sleep = (ms) => new Promise((done) => { setTimeout(done, ms); });

// The first of `names` on PATH, or the path in the environment variable `variable`.
function findProgram(variable, names) {
  if (process.env[variable]) {
    return process.env[variable];
  }
  for (const dir of (process.env.PATH ?? "").split(delimiter)) {
    for (const name of names) {
      try {
        accessSync(join(dir, name), constants.X_OK);
        return join(dir, name);
      } catch {
        // not in this folder
      }
    }
  }
  throw new Error(`none of ${names.join(", ")} on PATH (or in ${variable})`);
}

function findMiniBrowser() {
  if (process.env.MINIBROWSER) {
    return process.env.MINIBROWSER;
  }
  for (const dir of ["/usr/lib/x86_64-linux-gnu", "/usr/lib/aarch64-linux-gnu", "/usr/lib"]) {
    for (const api of ["webkit2gtk-4.1", "webkit2gtk-4.0", "webkitgtk-6.0"]) {
      try {
        accessSync(join(dir, api, "MiniBrowser"), constants.X_OK);
        return join(dir, api, "MiniBrowser");
      } catch {
        // not this one
      }
    }
  }
  throw new Error("no WebKitGTK MiniBrowser (apt-get install webkit2gtk-driver), nor one in MINIBROWSER");
}

// Key names as the checks write them ("Shift+Tab" holds Shift), with the
// code WebDriver gives each.
const webDriverKeys = {
  Tab: "\uE004", Enter: "\uE007", Shift: "\uE008", Control: "\uE009", Escape: "\uE00C", Space: " ",
  End: "\uE010", Home: "\uE011", ArrowLeft: "\uE012", ArrowUp: "\uE013", ArrowRight: "\uE014",
  ArrowDown: "\uE015", Delete: "\uE017", Backspace: "\uE003",
};
const chord = (key) => (key.length > 1 && key.includes("+") ? key.split("+") : [key]);

// Everything a check does that the page itself can do is done in the
// page, the same way in every engine; the engines differ only in the
// primitives: evaluate, the mouse and keys, the window, pictures.
class Page {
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
    // The address changes before the page hears of it (hashchange, popstate).
    await this.evaluate(() => new Promise((done) => { requestAnimationFrame(() => setTimeout(done, 0)); })).catch(() => {});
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

// What a page of each engine can do that not every engine can: a check
// asks here, and says what it checks instead.
const abilities = {
  chromium: { cdp: true, console: true, requests: true, printMedia: true, pdf: true, offline: true, scale: true },
  firefox: { cdp: false, console: true, requests: true, printMedia: false, pdf: true, offline: false, scale: true },
  webkit: { cdp: false, console: false, requests: false, printMedia: false, pdf: false, offline: false, scale: false },
};

class PuppeteerPage extends Page {
  constructor(engine, page, options) {
    super();
    this.engine = engine;
    this.can = abilities[engine];
    this.raw = page;
    this.options = options;
    this.keyboard = {
      press: async (key) => {
        const keys = chord(key);
        for (const held of keys.slice(0, -1)) {
          await page.keyboard.down(held);
        }
        await page.keyboard.press(keys.at(-1) === "Space" ? " " : keys.at(-1));
        for (const held of keys.slice(0, -1).reverse()) {
          await page.keyboard.up(held);
        }
      },
      type: (text) => page.keyboard.type(text),
    };
  }

  async prepare() {
    const { viewport = { width: 1280, height: 720 }, colorScheme, javaScriptEnabled = true } = this.options;
    await this.setViewport(viewport);
    if (this.engine === "chromium") {
      if (colorScheme) {
        await this.raw.emulateMediaFeatures([{ name: "prefers-color-scheme", value: colorScheme }]);
      }
      if (!javaScriptEnabled) {
        await this.raw.setJavaScriptEnabled(false);
      }
    }
  }

  on(event, handler) {
    if (event === "request") {
      this.raw.on("request", (request) => handler(request.url()));
    } else if (event === "console") {
      this.raw.on("console", (message) => handler({ type: message.type(), text: message.text() }));
    } else if (event === "pageerror") {
      this.raw.on("pageerror", (error) => handler(error.message ?? String(error)));
    } else if (event === "dialog") {
      this.raw.on("dialog", (dialog) => {
        handler(dialog.message());
        dialog.dismiss().catch(() => {});
      });
    }
  }

  async evaluate(fn, arg) {
    return typeof fn === "string" ? this.raw.evaluate(fn) : this.raw.evaluate(fn, arg);
  }

  // Firefox's driver loses track of a tab whose page came back from the
  // back-forward cache: its next navigation happens, but the driver waits
  // for its load until it times out. There, the new page's own word that it
  // has loaded is taken too.
  async goto(url) {
    const navigation = this.raw.goto(url, { waitUntil: "load" });
    const target = new URL(url).href;
    if (this.engine !== "firefox" || this.raw.url() === target) {
      await navigation;
      return;
    }
    navigation.catch(() => {});
    let settled = false;
    const loaded = (async () => {
      while (!settled) {
        await sleep(50);
        const done = await this.raw.evaluate(() => [location.href, document.readyState]).catch(() => []);
        if (done[0] === target && done[1] === "complete") {
          return;
        }
      }
    })();
    try {
      await Promise.race([navigation, loaded]);
    } finally {
      settled = true;
    }
  }

  async url() {
    return this.evaluate(() => location.href);
  }

  async reload() {
    await this.raw.reload({ waitUntil: "load" });
  }


  async setViewport({ width, height, deviceScaleFactor = 1 }) {
    await this.raw.setViewport({ width, height, deviceScaleFactor });
  }

  async mouseClick(x, y, count) {
    await this.raw.mouse.click(x, y, { count });
  }

  async screenshot({ path, fullPage = false } = {}) {
    const shot = Buffer.from(await this.raw.screenshot({ fullPage }));
    if (path) {
      writeFileSync(path, shot);
    }
    return shot;
  }

  async pdf() {
    return Buffer.from(await this.raw.pdf({ printBackground: false }));
  }

  // Print media as the browser prints: CDP's emulation in Chromium, the
  // print rules through the CSSOM in the others.
  async emulatePrint() {
    if (this.can.printMedia) {
      await this.raw.emulateMediaType("print");
    } else {
      await this.printRulesOnScreen();
    }
  }

  cdp() {
    return this.raw.createCDPSession();
  }

  setOffline(offline) {
    return this.raw.setOfflineMode(offline);
  }

  close() {
    return this.raw.close();
  }
}

async function launchPuppeteer(engine, options) {
  const profile = mkdtempSync(join(tmpdir(), `dvb-shift-${engine}-`));
  let browser;
  if (engine === "chromium") {
    // Background networking off: this machine refuses every connection but
    // loopback. The back-forward cache stays as it ships: a person's Back
    // and Forward meet it.
    const args = ["--disable-gpu", "--disable-background-networking", "--disable-component-update",
      "--disable-sync", "--no-first-run", "--disable-quic", "--hide-scrollbars"];
    if (process.getuid?.() === 0) {
      args.push("--no-sandbox");
    }
    browser = await puppeteer.launch({ executablePath: findProgram("CHROMIUM", ["chromium", "chromium-browser"]),
      headless: true, userDataDir: profile, args, defaultViewport: null });
  } else {
    const prefs = {
      // Headless Firefox keeps room for a classic scrollbar beside the page.
      "ui.useOverlayScrollbars": 1,
      "layout.css.prefers-color-scheme.content-override": options.colorScheme === "dark" ? 0 : 1,
      "javascript.enabled": options.javaScriptEnabled !== false,
      "browser.shell.checkDefaultBrowser": false,
      "network.captive-portal-service.enabled": false,
      "app.update.disabledForTesting": true,
    };
    browser = await puppeteer.launch({ browser: "firefox", executablePath: findProgram("FIREFOX", ["firefox-esr", "firefox"]),
      headless: true, userDataDir: profile, extraPrefsFirefox: prefs, defaultViewport: null });
  }
  const wrap = async (raw) => {
    const page = new PuppeteerPage(engine, raw, options);
    await page.prepare();
    return page;
  };
  // A tab of its own: Firefox's first tab never has the focus, and its
  // fields then get no focus, blur or change events.
  const [first] = await browser.pages();
  const page = await wrap(await browser.newPage());
  await first?.close();
  return {
    engine,
    page,
    newPage: async () => wrap(await browser.newPage()),
    async close() {
      await browser.close().catch(() => {});
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

// Classic WebDriver, as WebKitWebDriver speaks it.
const unansweredAfter = 90000;
class WebDriverSession {
  constructor(base, id) {
    this.base = base;
    this.id = id;
  }

  // WebKitWebDriver has once left a request unanswered for good: a request
  // unanswered well past the session's own script and page-load timeouts
  // fails, naming itself, rather than the whole test's time running out.
  async send(method, path, body) {
    const response = await fetch(`${this.base}/session/${this.id}${path}`, {
      method, headers: { "content-type": "application/json" }, body: body === undefined ? undefined : JSON.stringify(body),
      signal: AbortSignal.timeout(unansweredAfter),
    }).catch((error) => {
      throw new Error(`WebDriver ${method} ${path}: ${error.name === "TimeoutError" ? `no answer in ${unansweredAfter} ms` : error.message}`);
    });
    const { value } = await response.json();
    if (value && typeof value === "object" && value.error) {
      throw new Error(`WebDriver ${path}: ${value.error}: ${value.message}`);
    }
    return value;
  }
}

// WebKit's window is at least 447 px wide: a narrower viewport is a frame
// of that size in a page of the test server's, the page inside it.
const narrowestWindow = 447;

class WebKitPage extends Page {
  constructor(session, options, handle) {
    super();
    this.engine = "webkit";
    this.can = abilities.webkit;
    this.session = session;
    this.options = options;
    this.handle = handle;
    this.viewport = options.viewport ?? { width: 1280, height: 720 };
    this.framed = false;
    this.keyboard = {
      press: (key) => this.keys(chord(key).map((name) => webDriverKeys[name] ?? name)),
      type: async (text) => {
        for (const character of text) {
          await this.keys([character]);
        }
      },
    };
  }

  // WebKitWebDriver has no log, of the console or of requests, and tells
  // of no page error: a check catches errors in the page instead.
  on() {}

  // Commands go to the session's current window: this page's, and in it
  // its frame, where it has one. Switching windows leaves any frame.
  async use() {
    if (this.handle && this.session.current !== this.handle) {
      await this.session.send("POST", "/window", { handle: this.handle });
      this.session.current = this.handle;
      if (this.framed) {
        await this.session.send("POST", "/frame", { id: 0 });
      }
    }
  }

  // Keys held in order, then let go in reverse: one key, or a chord.
  async keys(codes) {
    await this.use();
    const actions = [...codes.map((value) => ({ type: "keyDown", value })),
      ...[...codes].reverse().map((value) => ({ type: "keyUp", value }))];
    await this.session.send("POST", "/actions", { actions: [{ type: "key", id: "keyboard", actions }] });
  }

  async evaluate(fn, arg) {
    await this.use();
    // A script's source runs as the body of the driver's function: an
    // eval would be refused by the page's policy.
    const script = typeof fn === "string"
      ? `${fn}\n;arguments[arguments.length - 1]({ ok: true, value: null });`
      : `const done = arguments[arguments.length - 1];
         Promise.resolve().then(() => (${fn})(arguments[0]))
           .then((value) => done({ ok: true, value: value === undefined ? null : value }), (e) => done({ thrown: String(e && e.stack || e) }));`;
    const result = await this.session.send("POST", "/execute/async", { script, args: [arg === undefined ? null : arg] });
    if (result?.thrown) {
      throw new Error(`in the page: ${result.thrown}`);
    }
    return result?.value ?? null;
  }

  // The window's outer size that gives the viewport `width` by `height`.
  async sizeWindow(width, height) {
    const rect = await this.session.send("POST", "/window/rect", { width, height });
    const inner = await this.session.send("POST", "/execute/sync", { script: "return [window.innerWidth, window.innerHeight];", args: [] });
    if (inner[0] !== width || inner[1] !== height) {
      await this.session.send("POST", "/window/rect", { width: rect.width + width - inner[0], height: rect.height + height - inner[1] });
    }
  }

  async goto(url) {
    await this.use();
    this.framed = this.viewport.width < narrowestWindow && /^https?:/.test(url);
    if (this.framed) {
      await this.session.send("POST", "/frame", { id: null });
      await this.sizeWindow(narrowestWindow, this.viewport.height);
      const frame = new URL("/.test-frame", url);
      frame.hash = JSON.stringify({ url, ...this.viewport });
      await this.session.send("POST", "/url", { url: "about:blank" });
      await this.session.send("POST", "/url", { url: frame.href });
      await this.session.send("POST", "/frame", { id: 0 });
    } else {
      await this.session.send("POST", "/frame", { id: null }).catch(() => {});
      await this.sizeWindow(this.viewport.width, this.viewport.height);
      await this.session.send("POST", "/url", { url });
    }
  }

  async url() {
    return this.evaluate(() => location.href);
  }

  async reload() {
    await this.use();
    if (this.framed) {
      await this.evaluate(() => { setTimeout(() => location.reload(), 0); });
      await sleep(500);
    } else {
      await this.session.send("POST", "/refresh", {});
    }
  }

  async setViewport({ width, height }) {
    this.viewport = { width, height };
    await this.use();
    if (this.framed) {
      await this.session.send("POST", "/frame/parent", {});
      await this.sizeWindow(Math.max(width, narrowestWindow), height);
      await this.session.send("POST", "/execute/sync", {
        script: "const frame = document.querySelector('iframe'); frame.style.width = arguments[0] + 'px'; frame.style.height = arguments[1] + 'px';",
        args: [width, height],
      });
      await this.session.send("POST", "/frame", { id: 0 });
    } else {
      await this.sizeWindow(Math.max(width, narrowestWindow), height);
    }
  }

  // Pointer actions take the viewport's coordinates: WebKitWebDriver
  // refuses an element as their origin. In a frame, the frame stands at
  // the top left corner of the window.
  async mouseClick(x, y, count) {
    await this.use();
    const at = { type: "pointerMove", duration: 0, x: Math.round(x), y: Math.round(y), origin: "viewport" };
    const clicks = [];
    for (let index = 0; index < count; index += 1) {
      clicks.push({ type: "pointerDown", button: 0 }, { type: "pointerUp", button: 0 });
    }
    await this.session.send("POST", "/actions", {
      actions: [{ type: "pointer", id: "mouse", parameters: { pointerType: "mouse" }, actions: [at, ...clicks] }],
    });
    await this.session.send("DELETE", "/actions");
  }

  // WebDriver shows the viewport only: for the whole page, the window (or
  // frame) is made as tall as the page for the picture.
  async screenshot({ path, fullPage = false } = {}) {
    await this.use();
    const { width, height } = this.viewport;
    if (fullPage) {
      const tall = await this.evaluate(() => document.documentElement.scrollHeight);
      await this.setViewport({ width, height: Math.max(height, tall) });
    }
    // A window or frame just resized is painted at its new size a frame or two later.
    await this.evaluate(() => new Promise((done) => { requestAnimationFrame(() => requestAnimationFrame(done)); }));
    let shot;
    if (this.framed) {
      await this.session.send("POST", "/frame/parent", {});
      const frame = await this.session.send("POST", "/element", { using: "css selector", value: "iframe" });
      shot = await this.session.send("GET", `/element/${Object.values(frame)[0]}/screenshot`);
      await this.session.send("POST", "/frame", { id: 0 });
    } else {
      shot = await this.session.send("GET", "/screenshot");
    }
    if (fullPage) {
      await this.setViewport({ width, height });
    }
    const bytes = Buffer.from(shot, "base64");
    if (path) {
      writeFileSync(path, bytes);
    }
    return bytes;
  }

  async pdf() {
    return null;
  }

  emulatePrint() {
    return this.printRulesOnScreen();
  }

  async close() {
    await this.use();
    await this.session.send("DELETE", "/window").catch(() => {});
  }
}

// An X display of its own, the number Xvfb picked.
async function startXvfb() {
  const xvfb = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", "2000x4000x24", "-nolisten", "tcp"],
    { stdio: ["ignore", "ignore", "ignore", "pipe"] });
  const display = await new Promise((done, fail) => {
    xvfb.once("error", fail);
    xvfb.stdio[3].once("data", (data) => done(`:${String(data).trim()}`));
  });
  return { xvfb, display };
}

async function freePort() {
  const probe = createServer();
  await new Promise((done) => probe.listen(0, "127.0.0.1", done));
  const { port } = probe.address();
  await new Promise((done) => probe.close(done));
  return port;
}

async function launchWebKit(options) {
  const { xvfb, display } = await startXvfb();
  const port = await freePort();
  const profile = mkdtempSync(join(tmpdir(), "dvb-shift-webkit-"));
  // A process group of its own, so that the browser's processes end with it.
  const driver = spawn(findProgram("WEBKITWEBDRIVER", ["WebKitWebDriver"]), [`--port=${port}`],
    { detached: true, stdio: "ignore", env: { MESA_SHADER_CACHE_DISABLE: "true", ...process.env, DISPLAY: display, HOME: profile, XDG_CACHE_HOME: join(profile, "cache"),
      XDG_DATA_HOME: join(profile, "data"), XDG_CONFIG_HOME: join(profile, "config"), GTK_THEME: "Adwaita" } });
  const base = `http://127.0.0.1:${port}`;
  // The browser goes with its session; the driver and display after it,
  // and the profile once nothing writes there any more.
  const ended = (child) => (child.exitCode !== null || child.signalCode !== null ? Promise.resolve()
    : new Promise((done) => { child.once("exit", done); }));
  const stop = async () => {
    try {
      process.kill(-driver.pid, "SIGTERM");
    } catch {
      // the group has ended
    }
    await ended(driver);
    await sleep(100);
    xvfb.kill();
    await ended(xvfb);
    rmSync(profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
  };
  try {
    for (let tries = 0; ; tries += 1) {
      try {
        await fetch(`${base}/status`);
        break;
      } catch (error) {
        if (tries > 100) {
          throw error;
        }
        await sleep(50);
      }
    }
    // The browser named with its arguments: WebKitWebDriver waits forever
    // on arguments without a binary, and a binary must be told --automation.
    const args = ["--automation"];
    if (options.colorScheme === "dark") {
      args.push("--dark-mode");
    }
    if (options.javaScriptEnabled === false) {
      args.push("--enable-javascript=false");
    }
    const response = await fetch(`${base}/session`, {
      method: "POST", headers: { "content-type": "application/json" },
      body: JSON.stringify({ capabilities: { alwaysMatch: { "webkitgtk:browserOptions": { binary: findMiniBrowser(), args } } } }),
    });
    const { value } = await response.json();
    if (!value.sessionId) {
      throw new Error(`no WebKit session: ${JSON.stringify(value)}`);
    }
    const session = new WebDriverSession(base, value.sessionId);
    await session.send("POST", "/timeouts", { script: 60000, pageLoad: 30000 });
    const first = new WebKitPage(session, options, null);
    first.handle = await session.send("GET", "/window");
    return {
      engine: "webkit",
      page: first,
      async newPage() {
        const { handle } = await session.send("POST", "/window/new", { type: "tab" });
        const page = new WebKitPage(session, options, handle);
        return page;
      },
      async close() {
        await fetch(`${base}/session/${value.sessionId}`, { method: "DELETE" }).catch(() => {});
        await stop();
      },
    };
  } catch (error) {
    await stop();
    throw error;
  }
}

// A browser of `engine` on a fresh profile. Options: viewport { width,
// height, deviceScaleFactor }, colorScheme, javaScriptEnabled.
export function launch(engine, options = {}) {
  if (!engines.includes(engine)) {
    throw new Error(`no such engine: ${engine}`);
  }
  return engine === "webkit" ? launchWebKit(options) : launchPuppeteer(engine, options);
}

const types = {
  ".html": "text/html",
  ".js": "text/javascript",
  ".css": "text/css",
  ".webmanifest": "application/manifest+json",
  ".svg": "image/svg+xml",
  ".png": "image/png",
};

const policyPattern = /<meta http-equiv="Content-Security-Policy" content="([^"]*)">/;
const hashOf = (text) => `'sha256-${createHash("sha256").update(text).digest("base64")}'`;

// Serves `dir` on loopback, as any static host would; resolves to its URL,
// the list of what was asked ({ path, status }) and close(), which also
// drops open connections, so that the site is gone at once; and hold(),
// after which the host takes each request and never answers, as a host
// does over a connection that has all but died. `headers` go with every
// file (a Cache-Control, say).
//
// For the tests, a page that carries a policy may be served with a script
// of theirs first, `page.firstScript`, run before the policy is read, so that
// no engine needs a way of its own to run a script before the page's; and
// with the policy sent again as a report-only header, its reports coming
// back here (`reports`), so that whatever the page's policy blocks is seen
// in every engine. `page.rewrite(text)` changes the page as served.
export function serve(dir, headers = {}) {
  const root = resolve(dir);
  const log = [];
  const reports = [];
  const page = { firstScript: "", rewrite: (text) => text };
  let held = false;
  const server = createServer((request, response) => {
    if (held) {
      return;
    }
    const path = new URL(request.url, "http://localhost").pathname;
    if (path === "/.test-policy-report") {
      let body = "";
      request.on("data", (data) => { body += data; });
      request.on("end", () => {
        try {
          const report = JSON.parse(body)["csp-report"] ?? {};
          reports.push(`${report["violated-directive"] ?? report["effective-directive"]} blocked ${report["blocked-uri"]}`);
        } catch {
          reports.push(body);
        }
        response.writeHead(204);
        response.end();
      });
      return;
    }
    if (path === "/.test-elsewhere") {
      // A page to leave for, of this site or (served again, under another
      // host name) of another.
      response.writeHead(200, { "content-type": "text/html" });
      response.end("<!doctype html><title>elsewhere</title><p>Elsewhere.</p>");
      return;
    }
    if (path === "/.test-frame") {
      // A frame of the viewport's size, holding the page named in the fragment.
      response.writeHead(200, { "content-type": "text/html" });
      response.end(`<!doctype html><style>html, body { margin: 0; overflow: hidden; } iframe { border: 0; display: block; }</style>
<iframe></iframe><script>const { url, width, height } = JSON.parse(decodeURIComponent(location.hash.slice(1)));
const frame = document.querySelector("iframe"); frame.style.width = width + "px"; frame.style.height = height + "px"; frame.src = url;</script>`);
      return;
    }
    const file = resolve(root, `.${path.endsWith("/") ? `${path}index.html` : path}`);
    try {
      if (!file.startsWith(root)) {
        throw new Error("outside the folder");
      }
      let body = readFileSync(file);
      const extra = {};
      if (page.firstScript !== "" && extname(file) === ".html" && policyPattern.test(body.toString("utf8"))) {
        let text = page.rewrite(body.toString("utf8"));
        const script = `(() => {\n${page.firstScript}\ndocument.currentScript.remove();\n})();`;
        text = text.replace("<meta charset=\"utf-8\">", `<meta charset="utf-8">\n<script>${script}</script>`);
        const policy = text.match(policyPattern)[1].replace("script-src ", `script-src ${hashOf(script)} `);
        extra["content-security-policy-report-only"] = `${policy}; report-uri /.test-policy-report`;
        body = Buffer.from(text, "utf8");
      }
      response.writeHead(200, { "content-type": types[extname(file)] ?? "application/octet-stream", ...headers, ...extra });
      response.end(body);
      log.push({ path, status: 200 });
    } catch {
      response.writeHead(404);
      response.end();
      log.push({ path, status: 404 });
    }
  });
  return new Promise((done) => server.listen(0, "127.0.0.1", () => {
    done({
      url: `http://127.0.0.1:${server.address().port}/`,
      log,
      reports,
      page,
      close() {
        server.close();
        server.closeAllConnections();
      },
      hold() {
        held = true;
      },
    });
  }));
}
