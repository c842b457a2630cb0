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

  // Why the core cannot be used: "off" (this browser has no WebAssembly),
  // "blocked" (a policy forbids compiling it).
  class CoreUnavailable extends Error {
    constructor(cause, detail) {
      super(`${cause}: ${detail}`);
      this.cause = cause;
    }
  }

  // The module is small enough to compile at once, before the page is
  // first drawn: the result is on screen with the page itself.
  function load() {
    if (typeof WebAssembly !== "object" || typeof WebAssembly.Module !== "function") {
      throw new CoreUnavailable("off", "no WebAssembly");
    }
    const binary = atob(coreWasm);
    const bytes = new Uint8Array(binary.length);
    for (let at = 0; at < binary.length; at += 1) {
      bytes[at] = binary.charCodeAt(at);
    }
    let instance;
    try {
      instance = new WebAssembly.Instance(new WebAssembly.Module(bytes), {});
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

    function text(at, size) {
      let end = at;
      while (end < at + size && heapBytes[end] !== 0) {
        end += 1;
      }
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
    // Each record's layout, read from the core when first needed.
    const layouts = {};
    for (const [name, number] of Object.entries(records)) {
      Object.defineProperty(layouts, name, {
        configurable: true,
        get: () => Object.defineProperty(layouts, name, { value: layoutOf(number) })[name],
      });
    }

    function read(layout, at) {
      views();
      const values = {};
      for (const { offset, kind, size, name } of layout.fields) {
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

    function write(layout, at, values) {
      views();
      for (const { offset, kind, name } of layout.fields) {
        if (!(name in values) || (kind !== kinds.uint32 && kind !== kinds.address)) {
          throw new Error(`the core's ${name} cannot be written from here`);
        }
        heapData.setUint32(at + offset, values[name], true);
      }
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

    // What the core makes of three fields' texts: the PageView record.
    function describe(fields) {
      // UTF-8 takes at most three bytes for each UTF-16 unit of a string.
      const most = Object.values(fields).reduce((sum, value) => sum + 3 * value.length, 0);
      const answersAt = roomFor(layouts.answers.size + layouts.view.size + most);
      const viewAt = answersAt + layouts.answers.size;
      const values = {};
      let at = viewAt + layouts.view.size;
      for (const [name, value] of Object.entries(fields)) {
        const { written } = encoder.encodeInto(value, heapBytes.subarray(at, at + 3 * value.length));
        values[`${name}.bytes`] = at;
        values[`${name}.length`] = written;
        at += written;
      }
      write(layouts.answers, answersAt, values);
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

    return { describe, tableRows };
  }

  return { load, CoreUnavailable };
})();
