// Runs the unit tests, built to WebAssembly, in one engine (chromium,
// firefox or webkit) and ends with their status. Arguments: the engine, the
// folder holding unit_tests.html (as index.html) and the tests, then any
// arguments for GoogleTest.
import { launch, serve } from "./browsers.mjs";

const [engine, unitDir, ...testArguments] = process.argv.slice(2);
const server = await serve(unitDir);
const browser = await launch(engine);
let status = 1;
try {
  const query = testArguments.map((argument) => `arg=${encodeURIComponent(argument)}`).join("&");
  await browser.page.goto(`${server.url}index.html?${query}`);
  await browser.page.waitForFunction(() => window.testStatus !== undefined, null, { timeout: 60000 });
  const output = await browser.page.evaluate(() => window.testOutput);
  status = await browser.page.evaluate(() => window.testStatus);
  console.log(output.join("\n"));
  // A run that ran nothing has passed nothing.
  if (!output.some((line) => /^\[==========\] [1-9][0-9]* tests? from .* ran\./.test(line))) {
    console.error("no test ran");
    status = 1;
  }
} finally {
  await browser.close();
  server.close();
}
process.exit(status);
