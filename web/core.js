//# allFunctionsCalledOnLoad
// The line above asks V8 to compile every function here with the script: all of them run at load.
// The page's one way to the program's core: a WebAssembly module carried in
// this file, with no imports. The page hands it the fields' bytes and reads
// back what the core makes of them, by the names the core gives the fields
// of its records; no verdict, text or rule of the program is made here.
"use strict";

window.dvbShiftCore = (() => {
  const coreWasm = "@DVB_SHIFT_CORE_WASM@";
  const records = { answers: 0, view: 1, tableRow: 2 };
  const kinds = { end: 0, int32: 1, uint32: 2, address: 3, text: 4 };
  const recordFieldBytes = 32; // offset, kind and size, 32 bits each, then a name of 20 bytes
  const pageBytes = 65536;
  // Each record's layout as the core gives it, written in here by the build
  // from the module above, so that a visit need not ask the core for it;
  // null where this file runs as written, as it does for the build itself.
  const builtLayouts = /* @DVB_SHIFT_CORE_LAYOUTS@ */ null;

  // Why the core cannot be used: "off" (this browser has no WebAssembly),
  // "blocked" (a policy forbids compiling it).
  class CoreUnavailable extends Error {
    constructor(cause, detail) {
      super(`${cause}: ${detail}`);
      this.cause = cause;
    }
  }

  // What the module carries, as bytes: decoded natively where the browser
  // can, which is a tenth of the time of the character-by-character way.
  const wasmBytes = () => Uint8Array.fromBase64?.(coreWasm)
    ?? Uint8Array.from(atob(coreWasm), (c) => c.charCodeAt(0));

  // The module is small enough to compile at once, before the page is
  // first drawn: the result is on screen with the page itself.
  function load() {
    if (typeof WebAssembly !== "object" || typeof WebAssembly.Module !== "function") {
      throw new CoreUnavailable("off", "no WebAssembly");
    }
    let instance;
    try {
      instance = new WebAssembly.Instance(new WebAssembly.Module(wasmBytes()), {});
    } catch (error) {
      // A Content-Security-Policy without wasm-unsafe-eval, or a browser
      // set to refuse compiling code, ends up here.
      throw new CoreUnavailable(error instanceof WebAssembly.CompileError ? "blocked" : "off", error.message);
    }
    const core = instance.exports;
    core._initialize?.();
    const memory = core.memory;
    // The core allocates nothing: what lies past its data and stack is the
    // page's room for the records and the bytes it hands over.
    const room = core.__heap_base.value;
    const decoder = new TextDecoder();
    const encoder = new TextEncoder();
    // Views of the core's memory, made again only once it has grown.
    let heapBytes = new Uint8Array(memory.buffer);
    let heapData = new DataView(memory.buffer);
    function views() {
      if (heapBytes.buffer !== memory.buffer) {
        heapBytes = new Uint8Array(memory.buffer);
        heapData = new DataView(memory.buffer);
      }
    }

    // A NUL-terminated text of at most `size` bytes.
    function text(at, size) {
      const nul = heapBytes.indexOf(0, at);
      const end = nul < 0 || nul > at + size ? at + size : nul;
      return end === at ? "" : decoder.decode(heapBytes.subarray(at, end));
    }

    function layoutOf(record) {
      const fields = [];
      for (let at = core.RecordFields(record); ; at += recordFieldBytes) {
        const [offset, kind, size] = [0, 4, 8].map((field) => heapData.getUint32(at + field, true));
        if (kind === kinds.end) {
          return { size: offset, fields };
        }
        fields.push({ offset, kind, size, name: text(at + 12, 20) });
      }
    }
    const layouts = builtLayouts ?? Object.fromEntries(
      Object.entries(records).map(([name, number]) => [name, layoutOf(number)]));

    function read(layout, at) {
      views();
      const values = {};
      for (let field = 0; field < layout.fields.length; field += 1) {
        const { offset, kind, size, name } = layout.fields[field];
        if (kind === kinds.text) {
          values[name] = text(at + offset, size);
        } else if (kind === kinds.int32 && size === 4) {
          values[name] = heapData.getInt32(at + offset, true);
        } else if (kind === kinds.int32) {
          values[name] = Array.from({ length: size / 4 }, (_, i) => heapData.getInt32(at + offset + 4 * i, true));
        } else {
          values[name] = heapData.getUint32(at + offset, true);
        }
      }
      return values;
    }

    // The page's room, grown to hold `size` bytes when it is more than the
    // core's memory has left; memory only grows.
    function roomFor(size) {
      const missing = room + size - memory.buffer.byteLength;
      if (missing > 0) {
        memory.grow(Math.ceil(missing / pageBytes));
      }
      views();
      return room;
    }

    // Where each answer's bytes go in the answers record, and their count:
    // its fields come in pairs, "name.bytes" then "name.length".
    const answerSlots = [];
    for (const { offset, kind, name } of layouts.answers.fields) {
      const [answer, part] = name.split(".");
      if (kind === kinds.address && part === "bytes") {
        answerSlots.push({ answer, bytesAt: offset, lengthAt: -1 });
      } else if (kind === kinds.uint32 && part === "length" && answerSlots.at(-1)?.answer === answer) {
        answerSlots.at(-1).lengthAt = offset;
      } else {
        throw new Error(`the core's ${name} cannot be written from here`);
      }
    }

    // What the core makes of the answers' texts, by name: the PageView record.
    function describe(answers) {
      // UTF-8 takes at most three bytes for each UTF-16 unit of a string.
      let most = 0;
      for (const { answer } of answerSlots) {
        most += 3 * answers[answer].length;
      }
      const answersAt = roomFor(layouts.answers.size + layouts.view.size + most);
      const viewAt = answersAt + layouts.answers.size;
      let at = viewAt + layouts.view.size;
      for (const { answer, bytesAt, lengthAt } of answerSlots) {
        const { written } = encoder.encodeInto(answers[answer], heapBytes.subarray(at));
        heapData.setUint32(answersAt + bytesAt, at, true);
        heapData.setUint32(answersAt + lengthAt, written, true);
        at += written;
      }
      core.DescribeAnswers(answersAt, viewAt);
      return read(layouts.view, viewAt);
    }

    // The band rows of table 0 (the old) or 1 (the new).
    function tableRows(table) {
      const at = roomFor(layouts.tableRow.size);
      const rows = [];
      for (let row = 0; core.DescribeTableRow(table, row, at) === 1; row += 1) {
        rows.push(read(layouts.tableRow, at));
      }
      return rows;
    }

    return { describe, tableRows, layouts };
  }

  return { load, CoreUnavailable };
})();
