// Draws the page from what the core says: each field's problem once the
// field has been typed in, the console's line, what lies behind it and the
// two tables. The answers also live in the address's fragment, so that a
// link carries them. Nothing here judges an answer: core.js asks the core.
"use strict";

(() => {
  // Each field's id, which is also its name in the link, and its name in the core.
  const fields = [
    { id: "old-shift", answer: "oldShift" },
    { id: "ram-freq", answer: "ramFrequency" },
    { id: "speedo", answer: "speedo" },
  ];
  const typedIn = new Set();
  const byId = (id) => document.getElementById(id);

  // Written only when it changes, so that a screen reader says it once.
  function setText(element, text) {
    if (element.textContent !== text) {
      element.textContent = text;
    }
  }

  function showWithoutCore(cause) {
    const reasons = {
      off: "this browser offers no WebAssembly, or has it turned off.",
      blocked: "a security policy of this browser or this site blocks WebAssembly.",
      missing: "the script that carries the core did not run: the page is damaged or was altered.",
    };
    const message = byId("no-wasm");
    setText(byId("no-wasm-cause"), reasons[cause] ?? reasons.off);
    message.hidden = false;
    byId("answers").hidden = true;
    document.documentElement.dataset.ready = "false";
  }

  // The build draws both tables from the core; an answer only moves the
  // mark to its cell.
  let chosen = "";
  function markChosen(row, processId) {
    if (chosen === `${row},${processId}`) {
      return;
    }
    chosen = `${row},${processId}`;
    for (const marked of byId("tables").querySelectorAll(".chosen")) {
      marked.classList.remove("chosen");
      marked.removeAttribute("aria-current");
    }
    if (row < 0 || processId < 0) {
      return;
    }
    for (const body of byId("tables").querySelectorAll("tbody")) {
      const tr = body.rows[row];
      tr.classList.add("chosen");
      const td = tr.cells[processId + 1];
      td.classList.add("chosen");
      td.setAttribute("aria-current", "true");
    }
  }

  const detailsShown = { drawn: "", terms: "" };
  function drawDetails(view) {
    const items = [
      ["Band", view.band],
      ["Process id", view.processId >= 0 ? `${view.processId} (speedo ${view.speedoRange})` : ""],
      ["Old shift on the old table", view.oldVoltage && `voltage ${view.oldVoltage}`],
      ["New shift on the new table", view.newVoltage && `voltage ${view.newVoltage}`],
    ].filter(([, text]) => text);
    const list = byId("details");
    const drawn = items.join("\n");
    if (detailsShown.drawn === drawn) {
      return;
    }
    // The same terms as before: only their texts change.
    const terms = items.map(([term]) => term).join("\n");
    detailsShown.drawn = drawn;
    if (detailsShown.terms === terms) {
      list.querySelectorAll("dd").forEach((dd, index) => setText(dd, items[index][1]));
      return;
    }
    detailsShown.terms = terms;
    list.replaceChildren(...items.flatMap(([term, text]) => {
      const dt = document.createElement("dt");
      dt.textContent = term;
      const dd = document.createElement("dd");
      dd.textContent = text;
      return [dt, dd];
    }));
  }

  // The link: the three answers in the fragment, as URLSearchParams writes them.
  function answersFromLink() {
    const link = new URLSearchParams(location.hash.slice(1));
    return fields.filter(({ id }) => link.has(id)).map(({ id }) => [id, link.get(id)]);
  }

  function keepInLink() {
    const link = new URLSearchParams(fields.map(({ id }) => [id, byId(id).value]));
    const fragment = fields.some(({ id }) => byId(id).value !== "") ? `#${link}` : "";
    if (location.hash !== fragment) {
      history.replaceState(null, "", `${location.pathname}${location.search}${fragment}`);
    }
  }

  function start(core) {

    function update() {
      const view = core.describe(Object.fromEntries(fields.map(({ id, answer }) => [answer, byId(id).value])));
      for (const { id, answer } of fields) {
        const problem = typedIn.has(id) ? view[`${answer}Problem`] : "";
        setText(byId(`${id}-problem`), problem);
        const invalid = problem ? "true" : "false";
        if (byId(id).getAttribute("aria-invalid") !== invalid) {
          byId(id).setAttribute("aria-invalid", invalid);
        }
      }
      setText(byId("result"), view.statusLine);
      setText(byId("explanation"), view.explanation);
      drawDetails(view);
      markChosen(view.row, view.processId);
    }

    function fillFromLink() {
      for (const [id, value] of answersFromLink()) {
        byId(id).value = value;
        typedIn.add(id);
      }
      update();
    }

    // The link follows the answers once typing pauses: writing the address
    // costs more than answering a keystroke, and browsers throttle a page
    // that rewrites it too often. Leaving the page writes it at once.
    let linkTimer;
    const keepInLinkSoon = () => {
      clearTimeout(linkTimer);
      linkTimer = setTimeout(keepInLink, 300);
    };
    window.addEventListener("pagehide", () => {
      clearTimeout(linkTimer);
      keepInLink();
    });
    for (const { id } of fields) {
      byId(id).addEventListener("input", () => {
        typedIn.add(id);
        update();
        keepInLinkSoon();
      });
    }
    byId("answers").addEventListener("submit", (event) => event.preventDefault());
    window.addEventListener("hashchange", fillFromLink);
    fillFromLink();
    document.documentElement.dataset.ready = "true";
  }

  let core;
  try {
    core = window.dvbShiftCore?.load();
  } catch (error) {
    showWithoutCore(error.cause);
  }
  if (window.dvbShiftCore === undefined) {
    showWithoutCore("missing");
  } else if (core) {
    start(core);
  }

  // Installed or opened again offline, a hosted page comes from its own
  // cache; from disk there is nothing to cache. Registered once the page
  // has loaded, so that it never holds up the first result.
  if ((location.protocol === "https:" || location.protocol === "http:") && "serviceWorker" in navigator) {
    window.addEventListener("load", () => navigator.serviceWorker.register("sw.js").catch(() => {}));
  }
})();
