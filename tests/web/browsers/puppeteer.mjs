// Chromium (over CDP) and Firefox ESR (over WebDriver BiDi), each the
// machine's own and on a fresh profile, driven by puppeteer-core behind the
// page API of page.mjs.
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import puppeteer from "puppeteer-core";
import { chord, Page } from "./page.mjs";
import { findProgram } from "./programs.mjs";

const abilities = {
  chromium: { cdp: true, console: true, requests: true, printMedia: true, pdf: true, offline: true, scale: true },
  firefox: { cdp: false, console: true, requests: true, printMedia: false, pdf: true, offline: false, scale: true },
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

  async goto(url) {
    await this.raw.goto(url, { waitUntil: "load" });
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

export async function launchPuppeteer(engine, options) {
  const profile = mkdtempSync(join(tmpdir(), `dvb-shift-${engine}-`));
  let browser;
  if (engine === "chromium") {
    // Background networking off: this machine refuses every connection but
    // loopback. No back-forward cache: a page left and gone back to is
    // loaded again from its address, the same in every run.
    const args = ["--disable-gpu", "--disable-background-networking", "--disable-component-update",
      "--disable-sync", "--no-first-run", "--disable-quic", "--hide-scrollbars",
      "--disable-features=BackForwardCache"];
    if (process.getuid?.() === 0) {
      args.push("--no-sandbox");
    }
    browser = await puppeteer.launch({ executablePath: findProgram("CHROMIUM", ["chromium", "chromium-browser"]),
      headless: true, userDataDir: profile, args, defaultViewport: null });
  } else {
    const prefs = {
      // Headless Firefox keeps room for a classic scrollbar beside the page.
      "ui.useOverlayScrollbars": 1,
      // No page kept alive in the back-forward cache, as in Chromium:
      // a page left and gone back to is loaded again from its address.
      "browser.sessionhistory.max_total_viewers": 0,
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
