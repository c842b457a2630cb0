// What the web page asks of the program's core: its three fields read by the
// console's own answer reader, the verdict and all that lies behind it, the
// two tables, and the layout of each record the page exchanges with the
// core, so that the page's script reads and writes them by name.
#pragma once

#include <cstdint>

// A field's text as the page holds it: its UTF-8 bytes and how many there
// are. A NUL is a byte like any other.
struct FieldText {
    const char* bytes;
    std::uint32_t length;
};

struct PageAnswers {
    FieldText oldShift;
    FieldText ramFrequency;
    FieldText speedo;
};

enum PageVerdict : std::int32_t {
    VerdictNotYet = 0,  // some field holds no text yet
    VerdictResult = 1,
    VerdictInvalid = 2,
};

// Everything the page shows for its answers. Texts are NUL-terminated; an
// empty one shows nothing.
struct PageView {
    std::int32_t verdict;    // a PageVerdict
    std::int32_t row;        // the row whose band holds the frequency; -1 for none
    std::int32_t processId;  // the speedo's column; -1 while it is no number
    char statusLine[40];     // the console's last line; empty until every field holds text
    char explanation[240];   // why there is no result, where the fields do not say
    char oldShiftProblem[80];
    char ramFrequencyProblem[80];
    char speedoProblem[80];
    char band[48];         // the row and the whole MHz its band accepts
    char speedoRange[48];  // the speedos of the process id
    char oldVoltage[24];   // the old shift's voltage on the old table
    char newVoltage[24];   // the new shift's voltage on the new table
};

// One row of a DVB table as the page draws it.
struct PageTableRow {
    char fromMhz[16];  // the band's lower bound in MHz, as exact as the table has it
    std::int32_t voltages[3];
};

// The records the page exchanges with the core, by number.
enum PageRecord : std::int32_t {
    RecordAnswers = 0,
    RecordView = 1,
    RecordTableRow = 2,
};

enum RecordFieldKind : std::uint32_t {
    KindEnd = 0,      // after the last field; its offset is the record's size
    KindInt32 = 1,    // `size` / 4 signed 32-bit values
    KindUint32 = 2,   // an unsigned 32-bit value
    KindAddress = 3,  // where bytes lie in the core's memory
    KindText = 4,     // a NUL-terminated text in `size` bytes
};

// One field of a record: where it lies, what it holds and its name.
struct RecordField {
    std::uint32_t offset;
    std::uint32_t kind;  // a RecordFieldKind
    std::uint32_t size;
    char name[20];
};

extern "C" {

// Reads the three fields as the console reads answers (a field holds a
// number only when nothing but white space follows it) and fills `view`.
void DescribeAnswers(const PageAnswers* answers, PageView* view);

// Row `row` of table 0 (the old) or 1 (the new); 0 past the last band row.
std::int32_t DescribeTableRow(std::int32_t table, std::int32_t row, PageTableRow* tableRow);

// The fields of a PageRecord, ending with a KindEnd entry; null for a
// number that is no record.
const RecordField* RecordFields(std::int32_t record);

}  // extern "C"
