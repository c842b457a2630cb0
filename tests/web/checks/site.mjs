// The page as a site: opened from disk, installable, offline after one
// visit, updated, loaded cleanly, and under a policy that allows what it uses.
import { spawnSync } from "node:child_process";
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import vm from "node:vm";
import { launch, serve } from "../browsers.mjs";
import { engine, expectEqual, failures, notChecked, pageState, siteDir, statusFor, withPage } from "../harness.mjs";

// From disk the page answers, and asks for nothing it cannot have there
// (a manifest, a worker): nothing shows in the console.
export async function opened_from_disk() {
  const url = pathToFileURL(join(resolve(siteDir), "index.html")).href;
  await withPage(url, async (page) => {
    expectEqual(await statusFor(page, ["3", "800", "1708"]), "New dvb table shift: 3", "over file://");
    if (!page.can.console) {
      notChecked("the console (its driver has no log), nor errors from disk, where no script of the test's runs first");
    }
    await page.waitForTimeout(500);
  }, {
    prepare: (page) => page.on("console", (message) => failures.push(`console ${message.type}: ${message.text.slice(0, 300)}`)),
  });
}

// A hosted copy offers itself for installing: Chromium finds the
// manifest valid and the page installable, and the icons load.
export async function manifest(url) {
  await withPage(url, async (page, browser) => {
    const links = await page.evaluate(() => [...document.querySelectorAll("link[rel=manifest]")].map((link) => link.getAttribute("href")));
    expectEqual(links.length, 1, "one manifest link");
    if (links.length !== 1) {
      return;
    }
    const manifestUrl = new URL(links[0], url).href;
    const response = await fetch(manifestUrl);
    expectEqual(response.status, 200, "the manifest is served");
    const manifest = JSON.parse(await response.text());
    expectEqual(typeof manifest.name === "string" && manifest.name.length > 0, true, "a name");
    expectEqual(typeof manifest.short_name === "string" && manifest.short_name.length > 0
      && manifest.short_name.length <= 12, true, "a short name that fits under an icon");
    expectEqual(new URL(manifest.start_url, manifestUrl).href, url, "start_url is the page");
    expectEqual(manifest.display, "standalone", "display");
    for (const colour of ["theme_color", "background_color"]) {
      expectEqual(/^#[0-9a-f]{6}$/i.test(manifest[colour] ?? ""), true, `${colour} is a colour`);
    }
    expectEqual(await page.getAttribute("meta[name=theme-color]", "content"), manifest.theme_color, "the page's theme colour");
    const svg = (manifest.icons ?? []).filter((icon) => icon.sizes === "any" && icon.type === "image/svg+xml");
    expectEqual(svg.length, 1, "one SVG icon of any size");
    // Each icon as the engine draws it: its size, and whether its corners
    // are filled, which an icon cropped to the system's own shape needs.
    const drawn = (src) => page.evaluate((address) => {
      const image = new Image();
      image.src = address;
      return image.decode().then(() => {
        const canvas = document.createElement("canvas");
        canvas.width = image.naturalWidth;
        canvas.height = image.naturalHeight;
        const context = canvas.getContext("2d");
        context.drawImage(image, 0, 0);
        const alpha = (x, y) => context.getImageData(x, y, 1, 1).data[3];
        const { width, height } = canvas;
        return { size: `${width}x${height}`, cornersFilled: [alpha(0, 0), alpha(width - 1, 0), alpha(0, height - 1), alpha(width - 1, height - 1)].every((value) => value === 255) };
      }, () => ({ size: "none" }));
    }, src);
    for (const icon of manifest.icons ?? []) {
      const shown = await drawn(new URL(icon.src, manifestUrl).href);
      expectEqual(shown.size, icon.sizes === "any" ? shown.size : icon.sizes, `${icon.src} loads as an image of its size`);
      expectEqual(shown.size !== "none", true, `${icon.src} loads as an image`);
      if (icon.purpose === "maskable") {
        expectEqual(shown.cornersFilled, true, `${icon.src}, maskable: its corners filled`);
      }
    }
    // Phones that take no SVG: a PNG of each size a home screen asks for,
    // one of them maskable, and an iPhone's own icon, which it crops.
    const pngSizes = (manifest.icons ?? []).filter((icon) => icon.type === "image/png").map((icon) => `${icon.sizes} ${icon.purpose ?? "any"}`);
    expectEqual(JSON.stringify(pngSizes.filter((sizes) => /^(192x192|512x512) /.test(sizes)).sort()), JSON.stringify(pngSizes.sort()), "PNG icons only of 192 and 512 px");
    for (const needed of ["192x192 any", "512x512 any", "512x512 maskable"]) {
      expectEqual(pngSizes.includes(needed), true, `a PNG icon ${needed}`);
    }
    const touchIcon = await page.evaluate(() => document.querySelector("link[rel=apple-touch-icon]")?.href ?? "");
    expectEqual(touchIcon !== "", true, "an apple-touch-icon");
    if (touchIcon !== "") {
      expectEqual(JSON.stringify(await drawn(touchIcon)), JSON.stringify({ size: "180x180", cornersFilled: true }), "the apple-touch-icon: 180 px, its corners filled");
    }
    const favicon = await page.evaluate(() => document.querySelector("link[rel=icon]")?.href ?? "");
    expectEqual(favicon !== "" && (await fetch(favicon)).status === 200, true, "a favicon, served");
    if (!page.can.cdp) {
      notChecked("the browser's own reading of the manifest and whether the page is installable (CDP only)");
      return;
    }
    const cdp = await page.cdp();
    const parsed = await cdp.send("Page.getAppManifest");
    expectEqual(JSON.stringify(parsed.errors), "[]", "Chromium's errors in the manifest");
    const installable = await cdp.send("Page.getInstallabilityErrors");
    expectEqual(JSON.stringify(installable.installabilityErrors), "[]", "Chromium's reasons the page is not installable");
  });
}

// Drives no browser: run once, as web.CHECK, not in each engine.
export const inNoEngine = ["worker_answers_only_the_site"];

// The built worker, run with a stand-in for its scope, takes up the site's
// own files and the pages opened within its scope, and leaves every other
// request to the browser, as if there were no worker: one it took up
// fails with the worker's error when the page that asked is left (Firefox
// asks for favicon.ico as a page closes).
export async function worker_answers_only_the_site() {
  const scope = "https://host.test/dvb/";
  const handlers = {};
  const pending = () => new Promise(() => {});
  vm.runInNewContext(readFileSync(join(siteDir, "sw.js"), "utf8"), {
    self: { registration: { scope }, location: new URL(`${scope}sw.js`), addEventListener: (type, handler) => { handlers[type] = handler; } },
    URL, Set, Promise, caches: { open: pending }, fetch: pending, setTimeout: () => {},
  });
  const cases = [
    { url: `${scope}index.html`, answered: true },
    { url: scope, mode: "navigate", answered: true },
    { url: `${scope}index.html?from=chat`, mode: "navigate", answered: true },
    { url: `${scope}icon-192.png?v=2`, answered: true },
    { url: `${scope}NOTICES.txt`, answered: true },
    { url: `${scope}favicon.ico`, answered: false },
    { url: "https://host.test/favicon.ico", answered: false },
    { url: `${scope}index.html.orig`, answered: false },
    { url: "https://elsewhere.test/dvb/index.html", answered: false },
    { url: `${scope}index.html`, method: "POST", answered: false },
  ];
  for (const c of cases) {
    let answered = false;
    handlers.fetch({ request: { url: c.url, method: c.method ?? "GET", mode: c.mode ?? "no-cors" }, respondWith: () => { answered = true; } });
    expectEqual(answered, c.answered, `${c.method ?? "GET"} ${c.url} (${c.mode ?? "no-cors"}) answered by the worker`);
  }
}

// After one visit to a hosted copy the page opens and answers with the
// network gone and the host down, from the service worker's cache.
export async function offline() {
  const copy = mkdtempSync(join(tmpdir(), "dvb-shift-site-"));
  cpSync(siteDir, copy, { recursive: true });
  const host = await serve(copy);
  const browser = await launch(engine);
  try {
    const { page } = browser;
    page.on("pageerror", (message) => failures.push(`page error: ${message}`));
    await page.goto(`${host.url}index.html`);
    await page.waitForSelector("html[data-ready=true]");
    const controlled = await page.evaluate(() => new Promise((done) => {
      if (navigator.serviceWorker.controller) {
        done(true);
      }
      navigator.serviceWorker.addEventListener("controllerchange", () => done(true));
      setTimeout(() => done(false), 8000);
    }));
    expectEqual(controlled, true, "a service worker controls the page after one visit");
    // A host that answers with an error, its page gone while the site is
    // put up again, gives no page: the cached one opens.
    rmSync(join(copy, "index.html"));
    try {
      const tab = await browser.newPage();
      await tab.goto(`${host.url}index.html#old-shift=3&ram-freq=800&speedo=1708`);
      await tab.waitForSelector("html[data-ready=true]", { timeout: 10000 });
      expectEqual((await pageState(tab)).status, "New dvb table shift: 3", "the host answering 404");
    } catch (error) {
      failures.push(`the host answering 404: ${error.message.split("\n")[0]}`);
    }
    // A host that never answers is waited for a few seconds, then the
    // cached page opens.
    host.hold();
    try {
      const tab = await browser.newPage();
      await tab.goto(`${host.url}index.html#old-shift=3&ram-freq=800&speedo=1708`, { timeout: 15000 });
      await tab.waitForSelector("html[data-ready=true]", { timeout: 10000 });
      expectEqual((await pageState(tab)).status, "New dvb table shift: 3", "the host never answering");
    } catch (error) {
      failures.push(`the host never answering: ${error.message.split("\n")[0]}`);
    }
    host.close();
    if (page.can.offline) {
      await page.setOffline(true);
    } else {
      notChecked("the network cut off (CDP only): the host is gone instead, refusing every connection");
    }
    // The page reloaded, and a link to an answer opened in a new tab.
    const link = `${host.url}index.html#old-shift=3&ram-freq=800&speedo=1708`;
    const opened = [
      { open: () => page.reload().then(() => page), answers: ["-0x3", "3200", "1597"], status: "New dvb table shift: -13", what: "reloaded" },
      { open: async () => { const tab = await browser.newPage(); await tab.goto(link); return tab; }, status: "New dvb table shift: 3", what: link },
      // Chat apps and trackers add a query to a link they pass on.
      { open: async () => { const tab = await browser.newPage(); await tab.goto(link.replace("#", "?from=chat#")); return tab; },
        status: "New dvb table shift: 3", what: "a link with a query" },
    ];
    for (const c of opened) {
      try {
        const tab = await c.open();
        await tab.waitForSelector("html[data-ready=true]", { timeout: 10000 });
        const status = c.answers ? await statusFor(tab, c.answers) : (await pageState(tab)).status;
        expectEqual(status, c.status, `offline, ${c.what}`);
      } catch (error) {
        failures.push(`offline, ${c.what}: ${error.message.split("\n")[0]}`);
      }
    }
  } finally {
    await browser.close();
    host.close();
    rmSync(copy, { recursive: true, force: true });
  }
}

// A changed site reaches a visitor who has the old one cached: on the next
// visit online the changed page shows at once and the new worker caches
// the new files, even from a host that lets the browser keep files for an
// hour, and offline they are what opens. Only the worker's own old cache
// goes: another app's on the same host, and a copy of the page in another
// folder, keep theirs.
export async function site_update() {
  const copy = mkdtempSync(join(tmpdir(), "dvb-shift-site-"));
  cpSync(siteDir, copy, { recursive: true });
  const host = await serve(copy, { "cache-control": "max-age=3600" });
  const browser = await launch(engine);
  try {
    const { page } = browser;
    const edition = (tab) => tab.evaluate(() => document.documentElement.dataset.edition ?? "");
    await page.goto(`${host.url}index.html`);
    await page.waitForSelector("html[data-ready=true]");
    expectEqual(await page.evaluate(() => navigator.serviceWorker.ready.then((ready) => ready.active !== null)), true,
      "a service worker after the first visit");
    const othersCaches = [`dvb-shift ${host.url}elsewhere/ 0123456789abcdef`, "another app"];
    await page.evaluate((names) => Promise.all(names.map((name) => caches.open(name))), othersCaches);
    // The site changes on the host: the page marked as a new edition, and
    // the worker written again as the build writes it.
    const pageFile = join(copy, "index.html");
    writeFileSync(pageFile, readFileSync(pageFile, "utf8").replace("<html lang=\"en\">", "<html lang=\"en\" data-edition=\"2\">"));
    const listed = readFileSync(join(copy, "sw.js"), "utf8").match(/const siteFiles = \[([^\]]*)\]/)[1];
    const files = [...listed.matchAll(/"([^"]+)"/g)].map((found) => found[1]).filter((file) => file !== "./");
    const source = resolve(dirname(fileURLToPath(import.meta.url)), "../../../web");
    const written = spawnSync(process.env.CMAKE ?? "cmake", [`-DSITE_DIR=${copy}`, `-DFILES=${files.join(",")}`,
      `-DTEMPLATE=${join(source, "sw.js.in")}`, "-P", join(source, "service_worker.cmake")], { encoding: "utf8" });
    expectEqual(written.status, 0, `the worker written again ${written.stderr}`);
    const newCache = `dvb-shift ${host.url} ${readFileSync(join(copy, "sw.js"), "utf8").match(/const siteVersion = "([^"]+)"/)[1]}`;
    // Opened again, as from a link or a bookmark, in a tab of its own.
    const again = await browser.newPage();
    await again.goto(`${host.url}index.html`);
    await again.waitForSelector("html[data-ready=true]");
    expectEqual(await edition(again), "2", "online, the changed page at the first visit after the change");
    const expectedCaches = JSON.stringify([...othersCaches, newCache].sort());
    // The new worker has taken over once its cache is the only one left.
    let caches = [];
    for (let tries = 0; tries < 50 && JSON.stringify(caches) !== expectedCaches; tries += 1) {
      await page.waitForTimeout(200);
      caches = await page.evaluate(() => globalThis.caches.keys().then((names) => names.sort()));
    }
    expectEqual(JSON.stringify(caches), expectedCaches, "the new worker's cache and the others', its old one dropped");
    host.close();
    if (page.can.offline) {
      await page.setOffline(true);
    }
    const tab = await browser.newPage();
    await tab.goto(`${host.url}index.html#old-shift=3&ram-freq=800&speedo=1708`);
    await tab.waitForSelector("html[data-ready=true]", { timeout: 10000 });
    expectEqual(await edition(tab), "2", "offline, the changed page");
    expectEqual((await pageState(tab)).status, "New dvb table shift: 3", "offline, the result");
    // The site's folder is the page too, and the browser kept its old copy for an hour.
    const folder = await browser.newPage();
    await folder.goto(host.url);
    await folder.waitForSelector("html[data-ready=true]", { timeout: 10000 });
    expectEqual(await edition(folder), "2", "offline, the changed page at the site's folder");
  } finally {
    await browser.close();
    host.close();
    rmSync(copy, { recursive: true, force: true });
  }
}

// A hosted load is clean: nothing in the console, nothing asked for that
// the site lacks (a favicon.ico, say), by the page or its worker.
export async function clean_load() {
  const host = await serve(siteDir);
  try {
    await withPage(`${host.url}index.html`, async (page) => {
      await statusFor(page, ["3", "800", "1708"]);
      // Time for the worker to fetch and cache the site.
      const registered = await page.evaluate(() => Promise.race([
        navigator.serviceWorker.ready.then(() => true),
        new Promise((done) => setTimeout(() => done(false), 8000))]));
      expectEqual(registered, true, "a service worker is registered");
      if (!page.can.console) {
        notChecked("the console (its driver has no log): errors are caught in the page, and what the policy blocks is reported to the host");
      }
      await page.waitForTimeout(500);
    }, {
      host,
      prepare: (page) => page.on("console", (message) => {
        if (message.type === "error" || message.type === "warn" || message.type === "warning") {
          failures.push(`console ${message.type}: ${message.text.slice(0, 300)}`);
        }
      }),
    });
    for (const { path, status } of host.log) {
      if (status !== 200) {
        failures.push(`${path}: ${status}`);
      }
    }
    expectEqual(host.log.some(({ path }) => path.endsWith("/sw.js")), true, "the service worker was fetched");
  } finally {
    host.close();
  }
}

// The page's policy allows exactly what it uses: its inline scripts and
// style by hash, compiling its core, its icon, manifest and worker.
export async function policy(url) {
  await withPage(url, async (page) => {
    const policy = await page.getAttribute("meta[http-equiv=Content-Security-Policy]", "content");
    const directives = Object.fromEntries(policy.split(";").map((directive) => directive.trim().split(/\s+/))
      .map(([name, ...values]) => [name, values.map((value) => (value.startsWith("'sha256-") ? "hash" : value)).join(" ")]));
    expectEqual(JSON.stringify(directives), JSON.stringify({
      "default-src": "'none'", "script-src": "hash hash 'wasm-unsafe-eval'", "style-src": "hash", "img-src": "'self'",
      "manifest-src": "'self'", "worker-src": "'self'", "base-uri": "'none'", "form-action": "'none'",
    }), "the policy's directives");
  });
}
