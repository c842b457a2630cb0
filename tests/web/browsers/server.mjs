// The test server: a folder served on loopback as any static host would,
// which also puts a test's script first into the page and hears what the
// page's policy blocks.
import { createHash } from "node:crypto";
import { createServer } from "node:http";
import { readFileSync } from "node:fs";
import { extname, resolve } from "node:path";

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
