// The three questions and the result line over a pair of streams, and standard input that waits.
#include "console_dialogue.h"

#include <cerrno>
#include <cstdint>
#include <optional>

#include "answer_reader.h"
#include "dvb_shift.h"

// Waiting for input needs a system that can deliver it meanwhile. A page's
// only thread would wait for ever: there, "nothing yet" is the end.
#if (defined(__unix__) || defined(__APPLE__)) && !defined(__EMSCRIPTEN__)
#include <poll.h>
#endif

namespace {

// The next byte of an answer, or NoMoreBytes at the real end of input or on
// a read error. A standard input inherited in non-blocking mode reports
// "nothing yet" as an error; the answers may still be on their way, so it is
// waited for instead of being taken for the end.
int ReadByte(void* state) {
    auto* in = static_cast<std::FILE*>(state);
    int c = std::getc(in);
#if (defined(__unix__) || defined(__APPLE__)) && !defined(__EMSCRIPTEN__)
    while (c == EOF && std::ferror(in) != 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        std::clearerr(in);
        pollfd ready{fileno(in), POLLIN, 0};
        if (poll(&ready, 1, -1) < 0 && errno != EINTR) {
            break;
        }
        c = std::getc(in);
    }
#endif
    return c == EOF ? NoMoreBytes : c;
}

// The console a dialogue runs on. Once an answer cannot be read, the later
// questions are still shown but no longer read: the run is invalid already,
// and nobody should have to type answers that cannot count.
struct Console {
    std::FILE* in;
    std::FILE* out;
    bool answerFailed;
};

// Shows "<prompt>: " and reads the answer typed after it on the same line.
// The byte that ended the answer stays in the input for the next question.
// Nothing comes back when no number can be read or it lies beyond 32 bits.
std::optional<std::int32_t> PrintAndScan(Console& console, const char* prompt) {
    std::fprintf(console.out, "%s: ", prompt);
    // Shown before the answer is awaited, whatever buffering the output has.
    std::fflush(console.out);
    if (console.answerFailed) {
        return std::nullopt;
    }
    const Answer answer = ReadAnswer(ByteSource{ReadByte, console.in});
    if (answer.firstByteNotTaken != NoMoreBytes) {
        std::ungetc(answer.firstByteNotTaken, console.in);
    }
    if (answer.kind != AnswerKind::Number) {
        console.answerFailed = true;
        return std::nullopt;
    }
    return answer.value;
}

}  // namespace

int RunDialogue(std::FILE* in, std::FILE* out) {
    Console console{in, out, false};
    const std::optional<std::int32_t> oldShift = PrintAndScan(console, "Enter old dvb shift");
    const std::optional<std::int32_t> ramFrequencyMhz =
        PrintAndScan(console, "Enter max ram freq (MHz)");
    const std::optional<std::int32_t> speedo = PrintAndScan(console, "Enter soc speedo");

    std::optional<std::int32_t> newShift;
    if (oldShift && ramFrequencyMhz && speedo) {
        newShift = ConvertShift(*oldShift, *ramFrequencyMhz, *speedo);
    }
    std::fputs(MakeResultLine(newShift).text, out);
    // The result line ends where the shift does; "Invalid values!" is a line.
    if (!newShift) {
        std::fputc('\n', out);
    }
    // A result nobody received must not be reported as one.
    const bool written = std::fflush(out) == 0 && std::ferror(out) == 0;
    return newShift && written ? ExitResultPrinted : ExitNoResult;
}
