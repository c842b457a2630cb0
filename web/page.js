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
      off: "This browser offers no WebAssembly, or has it turned off.",
      blocked: "A security policy of this browser or this site blocks WebAssembly.",
      missing: "A file of the page, core.js, is missing or did not load.",
    };
    const message = byId("no-wasm");
    setText(byId("no-wasm-cause"), reasons[cause] ?? reasons.off);
    message.hidden = false;
    byId("answers").hidden = true;
    document.documentElement.dataset.ready = "false";
  }

  function drawTables(tables, row, processId) {
    const holder = byId("tables");
    holder.replaceChildren();
    ["Old DVB table", "New DVB table"].forEach((title, which) => {
      const table = document.createElement("table");
      table.createCaption().textContent = title;
      const head = table.createTHead().insertRow();
      ["From (MHz)", "Process id 0", "Process id 1", "Process id 2"].forEach((text) => {
        const th = document.createElement("th");
        th.scope = "col";
        th.textContent = text;
        head.append(th);
      });
      const body = table.createTBody();
      tables[which].forEach((entry, index) => {
        const tr = body.insertRow();
        const th = document.createElement("th");
        th.scope = "row";
        th.textContent = entry.fromMhz;
        tr.append(th);
        entry.voltages.forEach((voltage, column) => {
          const td = tr.insertCell();
          td.textContent = voltage.toString();
          if (index === row && column === processId) {
            td.className = "chosen";
            td.setAttribute("aria-current", "true");
          }
        });
        if (index === row) {
          tr.className = "chosen";
        }
      });
      holder.append(table);
    });
  }

  function drawDetails(view) {
    const items = [
      ["Band", view.band],
      ["Process id", view.processId >= 0 ? `${view.processId} (speedo ${view.speedoRange})` : ""],
      ["Old shift on the old table", view.oldVoltage && `voltage ${view.oldVoltage}`],
      ["New shift on the new table", view.newVoltage && `voltage ${view.newVoltage}`],
    ].filter(([, text]) => text);
    const list = byId("details");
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
    const tables = [core.tableRows(0), core.tableRows(1)];

    function update() {
      const view = core.describe(Object.fromEntries(fields.map(({ id, answer }) => [answer, byId(id).value])));
      for (const { id, answer } of fields) {
        const problem = typedIn.has(id) ? view[`${answer}Problem`] : "";
        setText(byId(`${id}-problem`), problem);
        byId(id).setAttribute("aria-invalid", problem ? "true" : "false");
      }
      setText(byId("result"), view.statusLine);
      setText(byId("explanation"), view.explanation);
      drawDetails(view);
      drawTables(tables, view.row, view.processId);
    }

    function fillFromLink() {
      for (const [id, value] of answersFromLink()) {
        byId(id).value = value;
        typedIn.add(id);
      }
      update();
    }

    for (const { id } of fields) {
      byId(id).addEventListener("input", () => {
        typedIn.add(id);
        update();
        keepInLink();
      });
    }
    byId("answers").addEventListener("submit", (event) => event.preventDefault());
    window.addEventListener("hashchange", fillFromLink);
    fillFromLink();
    document.documentElement.dataset.ready = "true";
  }

  if (!window.dvbShiftCore) {
    showWithoutCore("missing");
  } else {
    window.dvbShiftCore.load().then(start, (error) => showWithoutCore(error.cause));
  }

  // Installed or opened again offline, a hosted page comes from its own
  // cache; from disk there is nothing to cache.
  if ((location.protocol === "https:" || location.protocol === "http:") && "serviceWorker" in navigator) {
    navigator.serviceWorker.register("sw.js").catch(() => {});
  }
})();
