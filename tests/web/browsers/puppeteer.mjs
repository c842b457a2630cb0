// Chromium (over CDP) and Firefox ESR (over WebDriver BiDi), each the
// machine's own and on a fresh profile, driven by puppeteer-core behind the
// page API of page.mjs.
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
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

export async function launchPuppeteer(engine, options) {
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
