// The console program's main, and on Windows the pause before a window of its own closes.
#include <cstdio>

#include "console_dialogue.h"

namespace {

// The dialogue takes no arguments, so no --version: the program carries
// "dvb-shift VERSION" in its bytes instead, after the "@(#)" that what(1)
// looks for, and `strings dvb-shift | grep 'dvb-shift '` tells its release.
// Nothing reads it, so it is marked used, and on ELF retained, lest the
// compiler or a link with --gc-sections drop it.
#ifdef __ELF__
[[gnu::used, gnu::retain]]
#else
[[gnu::used]]
#endif
constexpr char Ident[] = "@(#)dvb-shift " DVB_SHIFT_VERSION;

}  // namespace

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace {

// Double-clicked in Explorer, a console program gets a window of its own that
// closes the moment it exits, taking the result with it. Only then is the
// window held open until Enter; started from a shell, a terminal or a pipe,
// the run stays exactly as it is.
void HoldOwnConsoleWindowOpen(int exitStatus) {
    DWORD attachedProcesses[2];
    DWORD consoleMode = 0;
    const bool aloneOnConsole = GetConsoleProcessList(attachedProcesses, 2) == 1;
    const bool talksToConsole = GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &consoleMode) != 0 &&
                                GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &consoleMode) != 0;
    if (!aloneOnConsole || !talksToConsole) {
        return;
    }
    // The result line has no line end of its own; "Invalid values!" has.
    if (exitStatus == ExitResultPrinted) {
        std::fputs("\n", stdout);
    }
    std::fputs("Press Enter to close this window.", stdout);
    std::fflush(stdout);
    // The rest of the line that held the last answer is still unread, and its
    // Enter must not count as the one asked for here.
    const auto skipLine = [] {
        int c = 0;
        while ((c = std::getchar()) != '\n' && c != EOF) {
        }
        return c != EOF;
    };
    if (skipLine()) {
        skipLine();
    }
}

}  // namespace
#endif

int main() {
#ifdef _WIN32
    // In text mode the C runtime holds back a CR until it sees the byte after
    // it, so an answer ended by a lone CR would only count once the next one
    // arrives. The reader takes CR for white space anyway. Ctrl-Z, the text
    // mode's end of input, is no number either, so no verdict changes.
    _setmode(_fileno(stdin), _O_BINARY);
#endif
    const int exitStatus = RunDialogue(stdin, stdout);
#ifdef _WIN32
    HoldOwnConsoleWindowOpen(exitStatus);
#endif
    return exitStatus;
}
