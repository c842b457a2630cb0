// Headless Chromium for the page's tests and benchmark: the system's own
// browser, started with a fresh profile and the flags this kind of machine
// needs, and a static server for a folder on loopback.
import { createServer } from "node:http";
import { accessSync, constants, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { delimiter, extname, join, resolve } from "node:path";
import { chromium } from "playwright-core";

// CHROMIUM names the browser, or else the first chromium on PATH.
export function findChromium() {
  if (process.env.CHROMIUM) {
    return process.env.CHROMIUM;
  }
  for (const dir of (process.env.PATH ?? "").split(delimiter)) {
    for (const name of ["chromium", "chromium-browser"]) {
      try {
        accessSync(join(dir, name), constants.X_OK);
        return join(dir, name);
      } catch {
        // not in this folder
      }
    }
  }
  throw new Error("no chromium on PATH (or in CHROMIUM)");
}

// A browser of its own, on a profile that is removed with it. Background
// networking is off: this machine refuses every connection but loopback.
export async function launch(options = {}) {
  const profile = mkdtempSync(join(tmpdir(), "dvb-shift-chromium-"));
  const args = ["--headless", "--disable-gpu", "--disable-background-networking",
    "--disable-component-update", "--disable-sync", "--no-first-run", "--disable-quic"];
  if (process.getuid?.() === 0) {
    args.push("--no-sandbox");
  }
  // Playwright passes the profile as --user-data-dir.
  const context = await chromium.launchPersistentContext(profile,
    { executablePath: findChromium(), args, headless: true, ...options });
  const page = context.pages()[0] ?? await context.newPage();
  return {
    page,
    context,
    async close() {
      await context.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

const types = {
  ".html": "text/html",
  ".js": "text/javascript",
  ".css": "text/css",
  ".webmanifest": "application/manifest+json",
  ".svg": "image/svg+xml",
  ".png": "image/png",
};

// Serves `dir` on loopback, as any static host would; resolves to its URL,
// the list of what was asked ({ path, status }) and close(), which also
// drops open connections, so that the site is gone at once; and hold(),
// after which the host takes each request and never answers, as a host
// does over a connection that has all but died. `headers` go with every
// file (a Cache-Control, say).
export function serve(dir, headers = {}) {
  const root = resolve(dir);
  const log = [];
  let held = false;
  const server = createServer((request, response) => {
    if (held) {
      return;
    }
    const path = new URL(request.url, "http://localhost").pathname;
    const file = resolve(root, `.${path.endsWith("/") ? `${path}index.html` : path}`);
    try {
      if (!file.startsWith(root)) {
        throw new Error("outside the folder");
      }
      const body = readFileSync(file);
      response.writeHead(200, { "content-type": types[extname(file)] ?? "application/octet-stream", ...headers });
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
