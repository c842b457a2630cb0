// The page's inflate.js against zlib, which packs the module: each kind of
// DEFLATE block zlib writes gives back the bytes it was made from, and a
// stream cut short or of another size is refused, never unpacked in part.
// node inflate_test.mjs WEB_DIR MODULE
import assert from "node:assert/strict";
import { createHash } from "node:crypto";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import test from "node:test";
import vm from "node:vm";
import { constants, deflateRawSync } from "node:zlib";

const [webDir, modulePath] = process.argv.slice(2);
const context = vm.createContext({ Uint8Array, Uint16Array });
vm.runInContext(readFileSync(join(webDir, "inflate.js"), "utf8"), context);
const inflateRaw = (packed, size) => Buffer.from(context.inflateRaw(packed, size));

const module = readFileSync(modulePath);
// Bytes no match shortens (SHA-256 of a count, the same every run), for
// stored blocks of more than one block's 64 KiB.
const noise = Buffer.concat(Array.from({ length: 2188 }, (_, at) => createHash("sha256").update(String(at)).digest()));
const inputs = {
  "the module": module,
  "no bytes": Buffer.alloc(0),
  "one byte": Buffer.from([0x2a]),
  noise,
  // Matches of every length up to 258, and distances up to 32 KiB.
  "long runs": Buffer.concat([Buffer.alloc(40000, 7), noise.subarray(0, 33000), noise.subarray(0, 33000)]),
  // A stored block after coded ones: bits read ahead must be given back.
  "text, then noise": Buffer.concat([Buffer.from("dvb-shift ".repeat(3000)), noise]),
};
const ways = {
  "stored (level 0)": { level: 0 },
  "fixed codes": { strategy: constants.Z_FIXED },
  "dynamic codes (level 9)": { level: 9 },
  "small blocks": { level: 9, memLevel: 1 },
};

for (const [input, bytes] of Object.entries(inputs)) {
  for (const [way, options] of Object.entries(ways)) {
    test(`${input}, ${way}`, () => {
      assert.deepEqual(inflateRaw(deflateRawSync(bytes, options), bytes.length), bytes);
    });
  }
}

const packed = deflateRawSync(module, { level: 9 });
const refused = [
  { what: "a stream cut short", packed: packed.subarray(0, packed.length - 8), size: module.length, error: /cut short/ },
  { what: "a size one short", packed, size: module.length - 1, error: /more bytes than the module has/ },
  { what: "a size one over", packed, size: module.length + 1, error: /bytes, where the module has/ },
  { what: "a block of type 3", packed: Buffer.from([0x07]), size: 0, error: /no known type/ },
  { what: "a stored length without its complement", packed: Buffer.from([0x01, 0x01, 0x00, 0x00, 0x00, 0x2a]), size: 1, error: /stored block/ },
];
for (const c of refused) {
  test(`refuses ${c.what}`, () => {
    assert.throws(() => inflateRaw(c.packed, c.size), c.error);
  });
}
