//# allFunctionsCalledOnLoad
// The line above asks V8 to compile every function here with the script: all of them run at load.
// The page's one way to the program's core: a WebAssembly module carried in
// this file, deflated, with no imports. The page hands it the fields' UTF-8
// bytes and gets back one JSON text with every value by name; no verdict,
// text or rule of the program is made here.
"use strict";

window.dvbShiftCore = (() => {
  const coreWasm = "@DVB_SHIFT_CORE_WASM@";
  const coreWasmSize = "@DVB_SHIFT_CORE_WASM_SIZE@";
  const pageBytes = 65536;
  // Room for the core's answer: several times the longest it writes. An
  // answer that does not fit is an error, never a text cut short.
  const answerCapacity = 4096;

  // Why the core cannot be used: "off" (this browser has no WebAssembly),
  // "blocked" (a policy forbids compiling it).
  class CoreUnavailable extends Error {
    constructor(cause, detail) {
      super(`${cause}: ${detail}`);
      this.cause = cause;
    }
  }

  // What the module carries, as bytes: its base64 decoded natively where
  // the browser can, which is a tenth of the time of the
  // character-by-character way, then unpacked (inflate.js).
  const wasmBytes = () => inflateRaw(Uint8Array.fromBase64?.(coreWasm)
    ?? Uint8Array.from(atob(coreWasm), (c) => c.charCodeAt(0)), coreWasmSize);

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
    // page's room, the answer's buffer first and then the fields' bytes.
    const answerAt = core.__heap_base.value;
    const fieldsAt = answerAt + answerCapacity;
    const decoder = new TextDecoder();
    const encoder = new TextEncoder();
    let heapBytes = new Uint8Array(memory.buffer);

    // The room grown, when the memory has less, to hold `fieldBytes` bytes
    // of fields after the answer's buffer; memory only grows.
    function roomFor(fieldBytes) {
      const missing = fieldsAt + fieldBytes - memory.buffer.byteLength;
      if (missing > 0) {
        memory.grow(Math.ceil(missing / pageBytes));
      }
      if (heapBytes.buffer !== memory.buffer) {
        heapBytes = new Uint8Array(memory.buffer);
      }
    }

    // Writes a field's UTF-8 bytes at `at` and gives their count. A field
    // that does not fit in the memory as it is makes it grow by the bytes
    // that field needs, counted once it is encoded.
    function put(text, at) {
      const { read, written } = encoder.encodeInto(text, heapBytes.subarray(at));
      if (read === text.length) {
        return written;
      }
      const bytes = encoder.encode(text);
      roomFor(at - fieldsAt + bytes.length);
      heapBytes.set(bytes, at);
      return bytes.length;
    }

    function answer(length) {
      if (length === 0) {
        throw new Error("the core's answer did not fit its buffer");
      }
      return JSON.parse(decoder.decode(heapBytes.subarray(answerAt, answerAt + length)));
    }

    // What the core makes of the answers' texts, by name.
    function describe({ oldShift, ramFrequency, speedo }) {
      roomFor(0);
      const oldShiftBytes = put(oldShift, fieldsAt);
      const ramFrequencyBytes = put(ramFrequency, fieldsAt + oldShiftBytes);
      const speedoBytes = put(speedo, fieldsAt + oldShiftBytes + ramFrequencyBytes);
      return answer(core.DescribeAnswers(fieldsAt, oldShiftBytes, ramFrequencyBytes, speedoBytes, answerAt, answerCapacity));
    }

    // The band rows of both tables: { oldTable, newTable }, each row with
    // its fromMhz and voltages.
    function tables() {
      roomFor(0);
      return answer(core.DescribeTables(answerAt, answerCapacity));
    }

    return { describe, tables };
  }

  return { load, CoreUnavailable };
})();
