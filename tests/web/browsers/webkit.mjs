// WebKitGTK's MiniBrowser, the machine's own and on a fresh profile, on an
// Xvfb display of its own, driven through WebKitWebDriver by the few
// classic WebDriver requests below, behind the page API of page.mjs.
import { spawn } from "node:child_process";
import { createServer } from "node:http";
import { accessSync, constants, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { chord, Page } from "./page.mjs";
import { findProgram } from "./programs.mjs";

const abilities = { cdp: false, console: false, requests: false, printMedia: false, pdf: false, offline: false, scale: false };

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

// The code WebDriver gives each key the checks name.
const webDriverKeys = {
  Tab: "\uE004", Enter: "\uE007", Shift: "\uE008", Control: "\uE009", Escape: "\uE00C", Space: " ",
  End: "\uE010", Home: "\uE011", ArrowLeft: "\uE012", ArrowUp: "\uE013", ArrowRight: "\uE014",
  ArrowDown: "\uE015", Delete: "\uE017", Backspace: "\uE003",
};

// Classic WebDriver, as WebKitWebDriver speaks it. A request it leaves
// unanswered well past the session's own script and page-load timeouts
// fails and is kept in `unanswered`, named with what it ran, so that the
// test fails even where a check gets past the error; and is said at once,
// since a test whose time then runs out says nothing more.
const unansweredAfter = 90000;
export const unanswered = [];
async function ask(base, method, path, body, what = "") {
  const request = `WebDriver ${method} ${path}${what}`;
  let value;
  try {
    const response = await fetch(`${base}${path}`, {
      method, headers: { "content-type": "application/json" }, body: body === undefined ? undefined : JSON.stringify(body),
      signal: AbortSignal.timeout(unansweredAfter),
    });
    ({ value } = await response.json());
  } catch (error) {
    if (error.name === "TimeoutError") {
      const stall = `${request}: no answer in ${unansweredAfter} ms`;
      unanswered.push(stall);
      console.error(stall);
      throw new Error(stall);
    }
    throw new Error(`${request}: ${error.message}`);
  }
  if (value && typeof value === "object" && value.error) {
    throw new Error(`WebDriver ${path}: ${value.error}: ${value.message}`);
  }
  return value;
}

class WebDriverSession {
  constructor(base, id) {
    this.base = base;
    this.id = id;
  }

  // `what` names the request beyond its path: the function a script runs.
  send(method, path, body, what) {
    return ask(`${this.base}/session/${this.id}`, method, path, body, what);
  }
}

// WebKit's window is at least 447 px wide: a narrower viewport is a frame
// of that size in a page of the test server's, the page inside it.
const narrowestWindow = 447;

class WebKitPage extends Page {
  constructor(session, options, handle) {
    super();
    this.engine = "webkit";
    this.can = abilities;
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
    const result = await this.session.send("POST", "/execute/async", { script, args: [arg === undefined ? null : arg] },
      ` running ${String(fn).replace(/\s+/g, " ").slice(0, 100)}`);
    if (result?.thrown) {
      throw new Error(`in the page: ${result.thrown}`);
    }
    return result?.value ?? null;
  }

  // The window's outer size that gives the viewport `width` by `height`.
  // A viewport read just after a resize has been seen still at its old
  // size, and the outer size worked out from it was below zero, which
  // WebKitWebDriver refuses: a window is never smaller than its viewport,
  // and the next try reads the viewport again.
  async sizeWindow(width, height) {
    let outer = { width, height };
    for (let tries = 0; tries < 5; tries += 1) {
      const rect = await this.session.send("POST", "/window/rect", outer);
      const inner = await this.session.send("POST", "/execute/sync", { script: "return [window.innerWidth, window.innerHeight];", args: [] });
      if (inner[0] === width && inner[1] === height) {
        return;
      }
      outer = { width: Math.max(width, rect.width + width - inner[0]), height: Math.max(height, rect.height + height - inner[1]) };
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

  // A script run while a Back from another document is under way has been
  // left unanswered for good, about one run in four, and the address was
  // what the history steps of Page polled: WebDriver's own address runs no
  // script. (WebDriver's own Back is no use here: from a fragment that a
  // script set, it went back two entries.) In a frame, whose address
  // WebDriver does not give, the page is asked.
  async url() {
    await this.use();
    return this.framed ? this.evaluate(() => location.href) : this.session.send("GET", "/url");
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

export async function launchWebKit(options) {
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
    const value = await ask(base, "POST", "/session",
      { capabilities: { alwaysMatch: { "webkitgtk:browserOptions": { binary: findMiniBrowser(), args } } } });
    if (!value?.sessionId) {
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
        await session.send("DELETE", "").catch(() => {});
        await stop();
      },
    };
  } catch (error) {
    await stop();
    throw error;
  }
}
