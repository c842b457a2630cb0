//# allFunctionsCalledOnLoad
// The line above asks V8 to compile every function here with the script: most run at load, the rest at the first keystroke.
// Draws the page from what the core says: each field's problem once the
// field is left or typing pauses; at every keystroke the console's line,
// how each number was read, what lies behind the line and its cells in the
// two tables; and says the core's sentence for the verdict once typing
// pauses. The answers also live in the address's fragment, so that a link
// carries them. Nothing here judges an answer: core.js asks the core.
"use strict";

(() => {
  const byId = (id) => document.getElementById(id);
  // How long typing must pause before a new problem shows and the verdict
  // is said: about the gap between words.
  const pauseMs = 1000;
  // The longest address written: some browsers and many apps that pass
  // links on cut or refuse a longer one.
  const longestLink = 32000;
  // The markup kept as data in a script element of its own (see index.html)
  // put where that element stands.
  function putInPlace(id) {
    const data = byId(id);
    data.insertAdjacentHTML("afterend", data.text);
    data.remove();
  }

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

  // A double-click on the new shift takes the number, its sign included,
  // and nothing beside it. user-select: all keeps it whole in Chromium and
  // WebKit, but Firefox's word selection also takes the colon and space
  // before it, or only those near its left edge.
  function takeNumberWholeOnDoubleClick(number) {
    number.addEventListener("dblclick", () => window.getSelection().selectAllChildren(number));
  }

  function showWithoutCore(cause) {
    const reasons = {
      off: "this browser offers no WebAssembly, or has it turned off.",
      blocked: "a security policy of this browser or this site blocks WebAssembly.",
      missing: "the script that carries the core did not run: the page is damaged or was altered.",
    };
    putInPlace("no-wasm-part");
    shownText("no-wasm-cause")(reasons[cause] ?? reasons.off);
    byId("live-parts").remove();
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
    readings: shownDetail("readings"),
    band: shownDetail("band"),
    speedoRange: shownDetail("speedo-range"),
    oldSum: shownDetail("old-sum"),
    newSum: shownDetail("new-sum"),
  };
  function drawDetails(view, fields) {
    details.readings(fields.map(({ answer }) => view.readings[answer]).filter((reading) => reading !== "").join("\n"));
    details.band(view.band);
    details.speedoRange(view.processId === null ? "" : `${view.processId} (speedo ${view.speedoRange})`);
    details.oldSum(view.oldSum);
    details.newSum(view.newSum);
  }

  // The result line as the console writes it, its number (with its sign)
  // in an element of its own, which one double-click or long-press takes
  // whole; the verdict, as an attribute, gives the line its colour.
  function resultLine() {
    const showWords = shownText("result-words");
    const showNumber = shownText("new-shift");
    const line = byId("result");
    let verdict = "";
    return (view) => {
      const text = view.statusLine;
      const number = view.newShift === null ? "" : String(view.newShift);
      showWords(text.slice(0, text.length - number.length));
      showNumber(number);
      if (verdict !== view.verdict) {
        verdict = view.verdict;
        line.setAttribute("data-verdict", verdict);
      }
    };
  }

  // What the page keeps between events: each field (its id, which is also
  // its name in the link, and its name in the core; whether it has been
  // typed in or filled from the link; whether its problem is due, as it is
  // once the field is left or typing pauses; the problem it shows), the
  // core's view of the answers, what the live region last said, and the
  // two timers: the pause in typing, and the spoken verdict's stay.
  function newPageState(core) {
    const fields = [
      { id: "old-shift", answer: "oldShift" },
      { id: "ram-freq", answer: "ramFrequency" },
      { id: "speedo", answer: "speedo" },
    ].map((field) => ({ ...field, input: byId(field.id), showProblem: shownText(`${field.id}-problem`),
      showReading: shownText(`${field.id}-reading`), typedIn: false, due: true, problem: "" }));
    return {
      core, fields, answers: {}, view: null, showResult: resultLine(), showExplanation: shownText("explanation"),
      sayVerdict: shownText("verdict"), said: "", pause: undefined, spokenStay: undefined,
    };
  }

  // A field's problem shows once it is due. Until then a problem already
  // shown stays while it still holds and goes as soon as it no longer
  // does; a new one waits, even in another's place, so that half a number
  // typed is not called wrong.
  function showProblem(field, problem) {
    const shown = field.typedIn && (field.due || problem === field.problem) ? problem : "";
    if (field.problem !== shown) {
      if ((field.problem === "") !== (shown === "")) {
        field.input.setAttribute("aria-invalid", String(shown !== ""));
      }
      field.problem = shown;
      field.showProblem(shown);
    }
  }

  // Asks the core about the fields' texts and draws what it says. How a
  // number was read shows at once, as the line does: it tells why the line
  // says what it says.
  function update(page) {
    for (const { answer, input } of page.fields) {
      page.answers[answer] = input.value;
    }
    const view = page.core.describe(page.answers);
    page.view = view;
    for (const field of page.fields) {
      showProblem(field, view.problems[field.answer]);
      field.showReading(view.readings[field.answer]);
    }
    page.showResult(view);
    page.showExplanation(view.explanation);
    drawDetails(view, page.fields);
    markChosen(view.row ?? -1, view.processId ?? -1);
  }

  // The live region says the core's sentence for the verdict, once, when it
  // is new. Once said it leaves the region again, since the page shows the
  // line and its reason: a screen reader reading the page through, like a
  // copy of it, then meets them once. The stay is long enough for a screen
  // reader that queues the sentence behind other speech.
  const spokenStayMs = 5000;
  function say(page) {
    if (page.view.spoken !== page.said) {
      page.said = page.view.spoken;
      page.sayVerdict(page.said);
      clearTimeout(page.spokenStay);
      page.spokenStay = setTimeout(() => page.sayVerdict(""), spokenStayMs);
    }
  }

  // A pause in typing also writes the link: a link written only as the
  // page is left misses the history entry when the tab goes to another
  // site, and in Chromium that late write takes the page out of its
  // back-forward cache, so Back or Forward lost the last answer.
  function typingPaused(page) {
    for (const field of page.fields) {
      field.due = true;
    }
    update(page);
    say(page);
    keepInLink(page);
  }

  // A keystroke: the line follows it at once; the pause is counted again
  // from this key; a verdict still in the live region is no longer the
  // line's, and goes.
  function typed(page, field) {
    field.typedIn = true;
    field.due = false;
    clearTimeout(page.pause);
    page.pause = setTimeout(() => typingPaused(page), pauseMs);
    clearTimeout(page.spokenStay);
    page.sayVerdict("");
    update(page);
  }

  // The link: the three answers in the fragment, as URLSearchParams writes
  // them, after the address's own path and query; an address longer than
  // browsers open is not written, and the address then carries no answers.
  function keepInLink(page) {
    const { fields } = page;
    const link = new URLSearchParams(fields.map(({ id, input }) => [id, input.value]));
    let fragment = fields.some(({ input }) => input.value !== "") ? `#${link}` : "";
    if (location.href.length - location.hash.length + fragment.length > longestLink) {
      fragment = "";
    }
    if (location.hash !== fragment) {
      history.replaceState(null, "", `${location.pathname}${location.search}${fragment}`);
    }
  }

  // A field left shows its problem, and the link takes the answers: writing
  // the address costs more than answering a keystroke, and browsers
  // throttle a page that rewrites it too often.
  function left(page, field) {
    field.due = true;
    update(page);
    keepInLink(page);
  }

  // A link names the answers it carries: the others are emptied, so that
  // a link opened over another, or Back to a bare address, shows exactly
  // the answers of its address.
  function fillFromLink(page) {
    const link = new URLSearchParams(location.hash.slice(1));
    for (const field of page.fields) {
      field.input.value = link.get(field.id) ?? "";
      field.typedIn = link.has(field.id);
      field.due = true;
    }
    update(page);
  }

  // The answers the page opens with: their verdict stands on the page as it
  // is first read, and a live region's first text is not announced, so it
  // is taken as said rather than met twice.
  function openLink(page) {
    fillFromLink(page);
    page.said = page.view.spoken;
  }

  // Enter does what the phone's key says (enterkeyhint): on to the next
  // field, and from the last one out of the form, as leaving a field does.
  function enterPressed(page, field, event) {
    if (event.key !== "Enter" || event.isComposing) {
      return;
    }
    event.preventDefault();
    const next = page.fields[page.fields.indexOf(field) + 1];
    if (next) {
      next.input.focus();
    } else {
      field.input.blur();
    }
  }

  function start(core) {
    putInPlace("live-parts");
    byId("no-wasm-part").remove();
    takeNumberWholeOnDoubleClick(byId("new-shift"));
    const page = newPageState(core);
    // The link takes the answers once a field is left (the change event),
    // at each pause in typing, when the page loses focus (to the address
    // bar, say) and when it is left.
    for (const field of page.fields) {
      field.input.addEventListener("input", () => typed(page, field));
      field.input.addEventListener("change", () => left(page, field));
      field.input.addEventListener("keydown", (event) => enterPressed(page, field, event));
    }
    window.addEventListener("blur", () => keepInLink(page));
    // Before the page is left the history entry is still its own, so the
    // link written then reaches it, which at pagehide it does not in
    // Chromium for a page of another site.
    window.addEventListener("beforeunload", () => keepInLink(page));
    window.addEventListener("pagehide", () => keepInLink(page));
    document.addEventListener("submit", (event) => event.preventDefault());
    window.addEventListener("hashchange", () => {
      fillFromLink(page);
      say(page);
    });
    openLink(page);
    document.documentElement.setAttribute("data-ready", "true");
    // The engine runs this code much faster the third time than the second,
    // and the first keystroke would be its second run. So once the page is
    // painted it answers what it holds once more: nothing changed, nothing
    // is drawn.
    afterFirstPaint(() => update(page));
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
  // cache, and offers itself for installing; from disk there is nothing to
  // cache and no manifest a browser may read, so neither is asked for.
  // Merely asking for the service worker costs half a millisecond, so it
  // waits for the paint.
  if (location.protocol === "https:" || location.protocol === "http:") {
    const manifest = document.createElement("link");
    manifest.rel = "manifest";
    manifest.href = "manifest.webmanifest";
    document.head.append(manifest);
    afterFirstPaint(() => {
      if ("serviceWorker" in navigator) {
        navigator.serviceWorker.register("sw.js").catch(() => {});
      }
    });
  }
})();
