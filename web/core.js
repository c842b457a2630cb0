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
    const view = () => new DataView(memory.buffer);

    function text(at, size) {
      const bytes = new Uint8Array(memory.buffer, at, size);
      const end = bytes.indexOf(0);
      return decoder.decode(bytes.subarray(0, end < 0 ? size : end));
    }

    function layoutOf(record) {
      const fields = [];
      for (let at = core.RecordFields(record); ; at += recordFieldBytes) {
        const [offset, kind, size] = [0, 4, 8].map((field) => view().getUint32(at + field, true));
        if (kind === kinds.end) {
          return { size: offset, fields };
        }
        fields.push({ offset, kind, size, name: text(at + 12, 20) });
      }
    }
    const layouts = Object.fromEntries(Object.entries(records).map(([name, number]) => [name, layoutOf(number)]));

    function read(layout, at) {
      const data = view();
      const values = {};
      for (const { offset, kind, size, name } of layout.fields) {
        if (kind === kinds.text) {
          values[name] = text(at + offset, size);
        } else if (kind === kinds.int32) {
          const numbers = Array.from({ length: size / 4 }, (_, i) => data.getInt32(at + offset + 4 * i, true));
          values[name] = numbers.length === 1 ? numbers[0] : numbers;
        } else {
          values[name] = data.getUint32(at + offset, true);
        }
      }
      return values;
    }

    function write(layout, at, values) {
      const data = view();
      for (const { offset, kind, name } of layout.fields) {
        if (!(name in values) || (kind !== kinds.uint32 && kind !== kinds.address)) {
          throw new Error(`the core's ${name} cannot be written from here`);
        }
        data.setUint32(at + offset, values[name], true);
      }
    }

    // The page's room, grown to hold `size` bytes when it is more than the
    // core's memory has left; memory only grows.
    function roomFor(size) {
      const missing = room + size - memory.buffer.byteLength;
      if (missing > 0) {
        memory.grow(Math.ceil(missing / pageBytes));
      }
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
        const { written } = encoder.encodeInto(value, new Uint8Array(memory.buffer, at, 3 * value.length));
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
