//# allFunctionsCalledOnLoad
// The line above asks V8 to compile every function here with the script: all of them run at load.
// Draws the page from what the core says: each field's problem once the
// field has been typed in, the console's line, what lies behind it and the
// two tables. The answers also live in the address's fragment, so that a
// link carries them. Nothing here judges an answer: core.js asks the core.
"use strict";

(() => {
  const byId = (id) => document.getElementById(id);
  // Each field's id, which is also its name in the link, its name in the
  // core, and whether it has been typed in (or filled from the link).
  const fields = [
    { id: "old-shift", answer: "oldShift" },
    { id: "ram-freq", answer: "ramFrequency" },
    { id: "speedo", answer: "speedo" },
  ].map((field) => ({ ...field, input: byId(field.id), showProblem: shownText(`${field.id}-problem`), typedIn: false, invalid: false }));

  // A text of the page, empty in its markup, written only when it changes so
  // that a screen reader says it once. It is one text node, made when first
  // written and then only given new data: the page's layout keeps its shape.
  // Most texts stay empty, so their elements are not even looked up.
  function shownText(id) {
    let shown = "";
    let node;
    return (text) => {
      if (text !== shown) {
        shown = text;
        if (node === undefined) {
          node = document.createTextNode(text);
          byId(id).append(node);
        } else {
          node.data = text;
        }
      }
    };
  }

  // What neither the first result nor its first paint waits for: a task
  // posted from a frame's callback runs once that frame is painted (in a
  // tab opened behind others, once it is shown). The two calls cost a
  // quarter of a first requestIdleCallback, which takes 0.17 ms.
  function afterFirstPaint(task) {
    requestAnimationFrame(() => setTimeout(task));
  }

  function showWithoutCore(cause) {
    const reasons = {
      off: "this browser offers no WebAssembly, or has it turned off.",
      blocked: "a security policy of this browser or this site blocks WebAssembly.",
      missing: "the script that carries the core did not run: the page is damaged or was altered.",
    };
    shownText("no-wasm-cause")(reasons[cause] ?? reasons.off);
    byId("no-wasm").hidden = false;
    byId("answers").hidden = true;
    document.documentElement.setAttribute("data-ready", "false");
  }

  // The build draws both tables from the core; an answer only moves the
  // mark, aria-current, to its cell in each (the stylesheet marks the row).
  const chosen = { row: -1, processId: -1, cells: [] };
  function markChosen(row, processId) {
    if (chosen.row === row && chosen.processId === processId) {
      return;
    }
    for (const cell of chosen.cells) {
      cell.removeAttribute("aria-current");
    }
    chosen.row = row;
    chosen.processId = processId;
    chosen.cells = row < 0 || processId < 0 ? [] : Array.from(byId("tables").children,
      (table) => table.tBodies[0].rows[row].cells[processId + 1]);
    for (const cell of chosen.cells) {
      cell.setAttribute("aria-current", "true");
    }
  }

  // What lies behind the line: each term stands in the markup and shows
  // while its value has a text.
  function shownDetail(id) {
    const show = shownText(id);
    let hidden = true;
    return (text) => {
      show(text);
      if (hidden !== (text === "")) {
        hidden = text === "";
        byId(id).hidden = hidden;
        byId(id).previousElementSibling.hidden = hidden;
      }
    };
  }
  const details = {
    band: shownDetail("band"),
    speedoRange: shownDetail("speedo-range"),
    oldVoltage: shownDetail("old-voltage"),
    newVoltage: shownDetail("new-voltage"),
  };
  function drawDetails(view) {
    details.band(view.band);
    details.speedoRange(view.processId === null ? "" : `${view.processId} (speedo ${view.speedoRange})`);
    details.oldVoltage(view.oldVoltage === null ? "" : `voltage ${view.oldVoltage}`);
    details.newVoltage(view.newVoltage === null ? "" : `voltage ${view.newVoltage}`);
  }

  // The link: the three answers in the fragment, as URLSearchParams writes them.
  function keepInLink() {
    const link = new URLSearchParams(fields.map(({ id, input }) => [id, input.value]));
    const fragment = fields.some(({ input }) => input.value !== "") ? `#${link}` : "";
    if (location.hash !== fragment) {
      history.replaceState(null, "", `${location.pathname}${location.search}${fragment}`);
    }
  }

  function start(core) {
    const showStatus = shownText("result");
    const showExplanation = shownText("explanation");
    const answers = {};

    function update() {
      for (const { answer, input } of fields) {
        answers[answer] = input.value;
      }
      const view = core.describe(answers);
      for (const field of fields) {
        const problem = field.typedIn ? view[`${field.answer}Problem`] : "";
        field.showProblem(problem);
        if (field.invalid !== (problem !== "")) {
          field.invalid = problem !== "";
          field.input.setAttribute("aria-invalid", String(field.invalid));
        }
      }
      showStatus(view.statusLine);
      showExplanation(view.explanation);
      drawDetails(view);
      markChosen(view.row ?? -1, view.processId ?? -1);
    }

    function fillFromLink() {
      const link = new URLSearchParams(location.hash.slice(1));
      for (const field of fields) {
        if (link.has(field.id)) {
          field.input.value = link.get(field.id);
          field.typedIn = true;
        }
      }
      update();
    }

    // The link takes the answers once a field is left (the change event),
    // when the page loses focus (to the address bar, say) and when it is
    // left: writing the address costs more than answering a keystroke, and
    // browsers throttle a page that rewrites it too often.
    for (const field of fields) {
      field.input.addEventListener("input", () => {
        field.typedIn = true;
        update();
      });
      field.input.addEventListener("change", keepInLink);
    }
    window.addEventListener("blur", keepInLink);
    window.addEventListener("pagehide", keepInLink);
    document.addEventListener("submit", (event) => event.preventDefault());
    window.addEventListener("hashchange", fillFromLink);
    fillFromLink();
    document.documentElement.setAttribute("data-ready", "true");
    // The engine runs this code much faster the third time than the second,
    // and the first keystroke would be its second run. So once the page is
    // painted it answers what it holds once more: nothing changed, nothing
    // is drawn.
    afterFirstPaint(update);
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
  // cache; from disk there is nothing to cache. Merely asking for the
  // service worker costs half a millisecond, so it waits for the paint.
  afterFirstPaint(() => {
    if ((location.protocol === "https:" || location.protocol === "http:") && "serviceWorker" in navigator) {
      navigator.serviceWorker.register("sw.js").catch(() => {});
    }
  });
})();
