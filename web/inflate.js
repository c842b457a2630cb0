// Unpacks the core's module, which the page carries deflated (zlib's raw
// DEFLATE, RFC 1951) to half its size. Browsers unpack DEFLATE only in a
// stream, which answers after the page is first drawn; this answers at
// once, so the result is still drawn as the page is parsed. The build
// unpacks the module here and compares it with the module it packed.
"use strict";

// The `size` bytes that `packed` holds, or an error for a stream that is
// cut short, malformed, or holds any other count of bytes.
function inflateRaw(packed, size) {
  const out = new Uint8Array(size);
  let outAt = 0;
  let inAt = 0;
  let bitBuffer = 0;
  let bitCount = 0;
  const fail = (why) => { throw new Error(`the core's module does not unpack: ${why}`); };

  const bits = (count) => {
    while (bitCount < count) {
      if (inAt >= packed.length) {
        fail("cut short");
      }
      bitBuffer |= packed[inAt++] << bitCount;
      bitCount += 8;
    }
    const value = bitBuffer & ((1 << count) - 1);
    bitBuffer >>>= count;
    bitCount -= count;
    return value;
  };

  // A canonical Huffman code from its code lengths: how many codes have
  // each length, and the symbols in the order of their codes.
  const code = (lengths) => {
    const counts = new Uint16Array(16);
    const offsets = new Uint16Array(16);
    const symbols = new Uint16Array(lengths.length);
    lengths.forEach((length) => { counts[length]++; });
    counts[0] = 0;
    for (let length = 1; length < 16; length++) {
      offsets[length] = offsets[length - 1] + counts[length - 1];
    }
    lengths.forEach((length, symbol) => {
      if (length) {
        symbols[offsets[length]++] = symbol;
      }
    });
    return { counts, symbols };
  };
  // One symbol, read a bit at a time: codes of each length follow those of
  // the length before.
  const symbol = ({ counts, symbols }) => {
    let value = 0;
    let first = 0;
    let index = 0;
    for (let length = 1; length < 16; length++) {
      value |= bits(1);
      if (value - first < counts[length]) {
        return symbols[index + value - first];
      }
      index += counts[length];
      first = (first + counts[length]) << 1;
      value <<= 1;
    }
    return fail("no such code");
  };

  // Lengths 3 to 258 and distances 1 to 32768: a base, then extra bits.
  const lengthExtra = Array.from({ length: 29 }, (_, at) => (at < 8 || at > 27 ? 0 : (at >> 2) - 1));
  const distanceExtra = Array.from({ length: 30 }, (_, at) => (at < 4 ? 0 : (at >> 1) - 1));
  const bases = (extra, first) => extra.reduce((list, bitsMore) => [...list, list[list.length - 1] + (1 << bitsMore)], [first]);
  const lengthBase = bases(lengthExtra, 3);
  lengthBase[28] = 258;
  const distanceBase = bases(distanceExtra, 1);
  const lengthOrder = [16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15];

  const put = (byte) => {
    if (outAt >= size) {
      fail("more bytes than the module has");
    }
    out[outAt++] = byte;
  };

  for (let last = 0; !last;) {
    last = bits(1);
    const type = bits(2);
    if (type === 0) {
      // Stored: from the next whole byte, a length, its complement, bytes.
      bitBuffer = 0;
      bitCount = 0;
      const length = packed[inAt] | (packed[inAt + 1] << 8);
      if (inAt + 4 + length > packed.length || (length ^ 0xffff) !== (packed[inAt + 2] | (packed[inAt + 3] << 8))) {
        fail("a stored block's length is wrong");
      }
      packed.subarray(inAt + 4, inAt + 4 + length).forEach(put);
      inAt += 4 + length;
      continue;
    }
    let literals;
    let distances;
    if (type === 1) {
      literals = code(Array.from({ length: 288 }, (_, at) => (at < 144 ? 8 : at < 256 ? 9 : at < 280 ? 7 : 8)));
      distances = code(new Array(30).fill(5));
    } else if (type === 2) {
      const literalCount = bits(5) + 257;
      const distanceCount = bits(5) + 1;
      const lengthCodeLengths = new Array(19).fill(0);
      for (let at = bits(4) + 4, index = 0; index < at; index++) {
        lengthCodeLengths[lengthOrder[index]] = bits(3);
      }
      const lengthCode = code(lengthCodeLengths);
      const lengths = [];
      while (lengths.length < literalCount + distanceCount) {
        const next = symbol(lengthCode);
        if (next < 16) {
          lengths.push(next);
        } else {
          if (next === 16 && lengths.length === 0) {
            fail("a length repeated before any");
          }
          const repeated = next === 16 ? lengths[lengths.length - 1] : 0;
          const times = next === 16 ? 3 + bits(2) : next === 17 ? 3 + bits(3) : 11 + bits(7);
          lengths.push(...new Array(times).fill(repeated));
        }
      }
      if (lengths.length !== literalCount + distanceCount) {
        fail("code lengths beyond their count");
      }
      literals = code(lengths.slice(0, literalCount));
      distances = code(lengths.slice(literalCount));
    } else {
      fail("a block of no known type");
    }
    for (let next = symbol(literals); next !== 256; next = symbol(literals)) {
      if (next < 256) {
        put(next);
        continue;
      }
      if (next > 285) {
        fail("no such length");
      }
      const length = lengthBase[next - 257] + bits(lengthExtra[next - 257]);
      const at = symbol(distances);
      if (at > 29) {
        fail("no such distance");
      }
      const distance = distanceBase[at] + bits(distanceExtra[at]);
      if (distance > outAt) {
        fail("a distance back beyond the start");
      }
      for (let copied = 0; copied < length; copied++) {
        put(out[outAt - distance]);
      }
    }
  }
  if (outAt !== size) {
    fail(`${outAt} bytes, where the module has ${size}`);
  }
  return out;
}
