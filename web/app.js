// The page over the core: every field is read, and every verdict and result
// line made, by the program's own C++ code in WebAssembly. This script only
// moves text between the page and the core.
"use strict";

(() => {
  const fieldIds = ["old-shift", "ram-freq", "speedo"];
  const fieldProblems = ["", "no number", "beyond 32 bits", "text after the number"];
  const entryBytes = 16; // DvbEntry: a 32-bit frequency, three 32-bit voltages
  // Every bit of 32 set: the end row's frequency, and the largest speedo.
  const allBitsSet = 4294967295;

  function showWithoutCore() {
    document.getElementById("no-wasm").hidden = false;
    document.getElementById("result").textContent = "";
    document.getElementById("answers").hidden = true;
    document.documentElement.dataset.ready = "false";
  }

  function start(core) {
    const scratch = core._malloc(256);
    const valueAt = scratch;
    const shiftAt = scratch + 8;
    const detailsAt = scratch + 16; // four doubles
    const lineAt = scratch + 64;
    const textAt = core._malloc(4096);

    function readField(text) {
      const size = core.lengthBytesUTF8(text) + 1;
      if (size > 4096) {
        return { verdict: 3, value: 0 };
      }
      core.stringToUTF8(text, textAt, size);
      const verdict = core._ReadField(textAt, valueAt);
      return { verdict, value: core.HEAP32[valueAt >> 2] };
    }

    function tableRows(table) {
      const first = core._TableRows(table) >> 2;
      const rows = [];
      for (let at = first; ; at += entryBytes / 4) {
        const frequency = core.HEAPU32[at];
        if (frequency === allBitsSet) {
          return rows;
        }
        rows.push({ frequency, voltages: [core.HEAP32[at + 1], core.HEAP32[at + 2], core.HEAP32[at + 3]] });
      }
    }

    const tables = [tableRows(0), tableRows(1)];
    const mhz = (khz) => (khz / 1000).toString();

    function drawTables(row, processId) {
      const holder = document.getElementById("tables");
      holder.replaceChildren();
      ["Old DVB table", "New DVB table"].forEach((title, which) => {
        const table = document.createElement("table");
        const caption = table.createCaption();
        caption.textContent = title;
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
          th.textContent = mhz(entry.frequency);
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

    function speedoRange(speedo) {
      core._SpeedoRange(speedo >>> 0, valueAt, valueAt + 4);
      const lowest = core.HEAPU32[valueAt >> 2];
      const highest = core.HEAPU32[(valueAt + 4) >> 2];
      if (lowest === 0) {
        return `up to ${highest}`;
      }
      return highest === allBitsSet ? `${lowest} and above, or negative` : `${lowest} to ${highest}`;
    }

    function detail(list, term, text) {
      const dt = document.createElement("dt");
      dt.textContent = term;
      const dd = document.createElement("dd");
      dd.textContent = text;
      list.append(dt, dd);
    }

    function update() {
      const answers = fieldIds.map((id) => {
        const input = document.getElementById(id);
        const read = readField(input.value);
        const problem = document.getElementById(`${id}-problem`);
        problem.textContent = fieldProblems[read.verdict];
        input.setAttribute("aria-invalid", read.verdict === 0 ? "false" : "true");
        return read;
      });
      const details = document.getElementById("details");
      details.replaceChildren();
      let hasResult = 0;
      let row = -1;
      let processId = -1;
      if (answers.every((read) => read.verdict === 0)) {
        const [oldShift, ramFrequency, speedo] = answers.map((read) => read.value);
        hasResult = core._Convert(oldShift, ramFrequency, speedo, shiftAt, detailsAt);
        const found = Array.from(core.HEAPF64.subarray(detailsAt >> 3, (detailsAt >> 3) + 4));
        [row, processId] = found;
        if (row >= 0) {
          const lower = mhz(tables[0][row].frequency);
          const band = row + 1 < tables[0].length
            ? `from ${lower} MHz to below ${mhz(tables[0][row + 1].frequency)} MHz`
            : `from ${lower} MHz up`;
          detail(details, "Band", `row ${row}, ${band}`);
        } else {
          detail(details, "Band", "none holds this frequency");
        }
        detail(details, "Process id", `${processId} (speedo ${speedoRange(speedo)})`);
        if (row >= 0) {
          detail(details, "Old shift on the old table", `voltage ${found[2]}`);
        }
        if (hasResult) {
          detail(details, "New shift on the new table", `voltage ${found[3]}`);
        }
      }
      core._FormatResult(hasResult, core.HEAP32[shiftAt >> 2], lineAt, 64);
      document.getElementById("result").textContent = core.UTF8ToString(lineAt);
      drawTables(row, processId);
    }

    fieldIds.forEach((id) => document.getElementById(id).addEventListener("input", update));
    document.getElementById("answers").addEventListener("submit", (event) => event.preventDefault());
    update();
    document.documentElement.dataset.ready = "true";
  }

  if (typeof WebAssembly !== "object" || typeof createDvbShiftCore !== "function") {
    showWithoutCore();
    return;
  }
  createDvbShiftCore().then(start, showWithoutCore);
})();
