// What the web page asks of the program's core: its three fields read by the
// console's own answer reader, and the verdict with all that lies behind it,
// and the two tables, each given back as one JSON text with every value by
// name. The page hands over bytes and numbers only; it holds no layout of
// the core's records.
#pragma once

#include <cstdint>

extern "C" {

// Reads the three fields, whose UTF-8 bytes lie one after another from
// `fields` (a NUL is a byte like any other), as the console reads answers:
// a field holds a number only when nothing but white space follows it. It
// writes what the page shows for them as one JSON object in the
// `capacity` bytes at `answer`, with no NUL, and returns its length; 0 when
// the text does not fit, which is never cut short. Its members:
// - "verdict": "none" while a field holds no text, else "result" or "invalid";
// - "statusLine", the console's last line, and "newShift", its number;
// - "problems" and "readings", each an object with a text for "oldShift",
//   "ramFrequency" and "speedo": what stops the field from holding a number,
//   and how a number not written in plain decimal was read;
// - texts, "" where there is nothing to say: "spoken" (the line, its
//   reason and how each number not in plain decimal was read, as one
//   text), "explanation" (why three numbers give no result), "band",
//   "speedoRange", and "oldSum" and "newSum" (how each shift gives its
//   voltage on its table);
// - numbers, null where there is none: "row" (the band's, counted from 0),
//   "processId", "oldVoltage", "newVoltage".
std::uint32_t DescribeAnswers(const char* fields, std::uint32_t oldShiftLength,
                              std::uint32_t ramFrequencyLength, std::uint32_t speedoLength,
                              char* answer, std::uint32_t capacity);

// The band rows of both tables as the page draws them, as one JSON object
// written as DescribeAnswers writes its answer.
std::uint32_t DescribeTables(char* answer, std::uint32_t capacity);

}  // extern "C"
