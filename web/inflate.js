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

  // The stream's next bits, in `bitBuffer` from its lowest bit. A code is
  // looked up by as many bits as its longest code has, which near the end
  // may be up to two bytes more than the stream holds: those read as 0,
  // and a stream that needs more is cut short.
  const load = (count) => {
    while (bitCount < count) {
      if (inAt >= packed.length + 2) {
        fail("cut short");
      }
      bitBuffer |= (packed[inAt++] ?? 0) << bitCount;
      bitCount += 8;
    }
  };
  const bits = (count) => {
    load(count);
    const value = bitBuffer & ((1 << count) - 1);
    bitBuffer >>>= count;
    bitCount -= count;
    return value;
  };

  // A canonical Huffman code from its code lengths, as a table looked up by
  // the stream's next `longest` bits: each entry the symbol whose code
  // those bits begin with, shifted past 4 bits that hold its length.
  // Codes are sent from their highest bit, so a table index is reversed.
  const code = (lengths) => {
    const counts = new Uint16Array(16);
    lengths.forEach((length) => { counts[length]++; });
    counts[0] = 0;
    // The first code of each length follows the last code of the length
    // before, one bit longer.
    const nextCode = new Uint16Array(16);
    let longest = 1;
    for (let length = 1; length < 16; length++) {
      nextCode[length] = (nextCode[length - 1] + counts[length - 1]) << 1;
      longest = counts[length] ? length : longest;
    }
    const table = new Uint16Array(1 << longest);
    lengths.forEach((length, symbol) => {
      if (!length) {
        return;
      }
      const codeOf = nextCode[length]++;
      let reversed = 0;
      for (let bit = 0; bit < length; bit++) {
        reversed |= ((codeOf >> bit) & 1) << (length - 1 - bit);
      }
      for (let at = reversed; at < table.length; at += 1 << length) {
        table[at] = (symbol << 4) | length;
      }
    });
    return { longest, table };
  };
  const symbol = ({ longest, table }) => {
    load(longest);
    const entry = table[bitBuffer & ((1 << longest) - 1)];
    if (!entry) {
      fail("no such code");
    }
    bitBuffer >>>= entry & 15;
    bitCount -= entry & 15;
    return entry >> 4;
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
      // Whole bytes already read ahead are read again.
      inAt -= bitCount >> 3;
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
      if (outAt + length > size) {
        fail("more bytes than the module has");
      }
      for (const end = outAt + length; outAt < end; outAt++) {
        out[outAt] = out[outAt - distance];
      }
    }
  }
  if (inAt - (bitCount >> 3) > packed.length) {
    fail("cut short");
  }
  if (outAt !== size) {
    fail(`${outAt} bytes, where the module has ${size}`);
  }
  return out;
}
