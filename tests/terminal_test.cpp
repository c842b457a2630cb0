// The program on a terminal, and on pipes driven the way a person answers:
// each question must be on screen before its answer is typed, and a run that
// is already invalid must not wait for more. The program is named by
// DVB_SHIFT_PROGRAM and, for a cross build, started through the emulator in
// DVB_SHIFT_EMULATOR (wine for the Windows program).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// How long output may take to come. Generous for a loaded machine; only a
// failing check waits this long.
constexpr std::chrono::milliseconds PatienceForOutput{10000};
// How long a prompt is watched for anything written after it too early.
constexpr std::chrono::milliseconds QuietAfterPrompt{150};

struct ProgramRun {
    pid_t child = -1;
    int toProgram = -1;
    int fromProgram = -1;
    std::string written;     // everything the program wrote, as it wrote it
    std::size_t looked = 0;  // how much of its visible text has been looked at
    std::size_t filler = 0;  // bytes put in its output pipe before it started
};

// The program's command line: the emulator, if any, then the program.
std::vector<std::string> ProgramCommand() {
    std::vector<std::string> command;
    const char* emulator = std::getenv("DVB_SHIFT_EMULATOR");
    if (emulator != nullptr && *emulator != '\0') {
        command.emplace_back(emulator);
    }
    const char* program = std::getenv("DVB_SHIFT_PROGRAM");
#ifdef DVB_SHIFT_BUILT_PROGRAM
    if (program == nullptr) {
        program = DVB_SHIFT_BUILT_PROGRAM;
    }
#endif
    command.emplace_back(program != nullptr ? program : "dvb-shift");
    return command;
}

// The Windows program started by a Windows shell, as from a console window's
// prompt: wine, then cmd /c with the program's path as Windows names it (wine
// maps the Unix root to Z:).
std::vector<std::string> ProgramFromAWindowsShellCommand() {
    std::vector<std::string> command = ProgramCommand();
    std::string& program = command.back();
    std::replace(program.begin(), program.end(), '/', '\\');
    program.insert(0, "Z:");
    command.insert(command.end() - 1, {"cmd", "/c"});
    return command;
}

[[noreturn]] void ExecProgram(std::vector<std::string> command = ProgramCommand()) {
    std::vector<char*> arguments;
    arguments.reserve(command.size() + 1);
    for (std::string& argument : command) {
        arguments.push_back(argument.data());
    }
    arguments.push_back(nullptr);
    execvp(arguments[0], arguments.data());
    _exit(127);
}

// What a terminal shows of `written`: a console that draws through escape
// sequences (wine's does) hides and shows its cursor around every character
// and moves right over blanks. Moving right is kept as that many blanks,
// every other sequence dropped, and one cut off at the end is not shown yet.
std::string Visible(std::string_view written) {
    std::string shown;
    std::size_t at = 0;
    while (at < written.size()) {
        if (written.compare(at, 2, "\x1b[") != 0) {
            shown.push_back(written[at++]);
            continue;
        }
        std::size_t end = at + 2;
        while (end < written.size() && (written[end] < '@' || written[end] > '~')) {
            ++end;
        }
        if (end == written.size()) {
            break;
        }
        if (written[end] == 'C') {
            const std::string count(written.substr(at + 2, end - at - 2));
            shown.append(count.empty() ? 1 : std::strtoul(count.c_str(), nullptr, 10), ' ');
        }
        at = end + 1;
    }
    return shown;
}

// Which of the program's standard streams are on the terminal: all three, or
// all but its input, which is then a pipe, or all but its output, which then
// goes to a file.
enum class OnTheTerminal { Everything, AllButInput, AllButOutput };

// The program on a new terminal, its controlling one. With
// OnTheTerminal::AllButOutput its output goes to `outputFile`.
ProgramRun StartOnTerminal(std::vector<std::string> command = ProgramCommand(),
                           OnTheTerminal streams = OnTheTerminal::Everything, int outputFile = -1) {
    ProgramRun run;
    int answers[2] = {-1, -1};
    if (streams == OnTheTerminal::AllButInput && pipe(answers) != 0) {
        return run;
    }
    const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
    if (terminal < 0 || grantpt(terminal) != 0 || unlockpt(terminal) != 0) {
        return run;
    }
    // Wine's console wraps lines at the terminal's width, 80 columns where
    // the terminal has none; a dialogue line is longer than that.
    winsize size{};
    size.ws_row = 50;
    size.ws_col = 200;
    ioctl(terminal, TIOCSWINSZ, &size);
    const std::string side = ptsname(terminal);
    run.child = fork();
    if (run.child == 0) {
        setsid();
        const int user = open(side.c_str(), O_RDWR);
        ioctl(user, TIOCSCTTY, 0);
        dup2(streams == OnTheTerminal::AllButInput ? answers[0] : user, STDIN_FILENO);
        dup2(streams == OnTheTerminal::AllButOutput ? outputFile : user, STDOUT_FILENO);
        dup2(user, STDERR_FILENO);
        close(user);
        close(terminal);
        if (streams == OnTheTerminal::AllButInput) {
            close(answers[0]);
            close(answers[1]);
        }
        ExecProgram(std::move(command));
    }
    run.fromProgram = terminal;
    run.toProgram = terminal;
    if (streams == OnTheTerminal::AllButInput) {
        close(answers[0]);
        run.toProgram = answers[1];
    }
    return run;
}

enum class InputMode { Blocking, NonBlocking };
enum class OutputMode { Blocking, NonBlockingAndFull };

// Fills a non-blocking pipe to the last byte; returns how many it took.
std::size_t FillPipe(int end) {
    std::size_t filled = 0;
    const char chunk[4096] = {};
    for (std::size_t size = sizeof chunk; size > 0; size /= 2) {
        ssize_t put = 0;
        while ((put = write(end, chunk, size)) > 0) {
            filled += static_cast<std::size_t>(put);
        }
    }
    return filled;
}

ProgramRun StartOnPipes(InputMode inputMode = InputMode::Blocking,
                        OutputMode outputMode = OutputMode::Blocking) {
    ProgramRun run;
    int input[2];
    int output[2];
    if (pipe(input) != 0 || pipe(output) != 0) {
        return run;
    }
    if (inputMode == InputMode::NonBlocking) {
        fcntl(input[0], F_SETFL, fcntl(input[0], F_GETFL) | O_NONBLOCK);
    }
    if (outputMode == OutputMode::NonBlockingAndFull) {
        fcntl(output[1], F_SETFL, fcntl(output[1], F_GETFL) | O_NONBLOCK);
        run.filler = FillPipe(output[1]);
    }
    run.child = fork();
    if (run.child == 0) {
        dup2(input[0], STDIN_FILENO);
        dup2(output[1], STDOUT_FILENO);
        close(input[0]);
        close(input[1]);
        close(output[0]);
        close(output[1]);
        ExecProgram();
    }
    close(input[0]);
    close(output[1]);
    run.toProgram = input[1];
    run.fromProgram = output[0];
    return run;
}

// The number of read(2) as the process calls it: a 32-bit x86 program on an
// x86-64 kernel makes its calls by the i386 numbers, and /proc shows those.
long ReadSyscallOf(pid_t pid) {
#if defined(__x86_64__)
    std::ifstream program("/proc/" + std::to_string(pid) + "/exe", std::ios::binary);
    std::array<char, 20> header{};
    program.read(header.data(), header.size());
    constexpr char ElfClass32 = 1;
    constexpr char MachineI386 = 3;
    constexpr long I386Read = 3;
    if (header[4] == ElfClass32 && header[18] == MachineI386) {
        return I386Read;
    }
#endif
    return SYS_read;
}

// Whether the process is blocked reading its standard input, waiting up to
// the patience for it to get there. Its first prompt is written before that.
bool WaitsForInput(pid_t pid) {
    const auto deadline = Clock::now() + PatienceForOutput;
    const std::string path = "/proc/" + std::to_string(pid) + "/syscall";
    while (Clock::now() < deadline) {
        // Read each time: until it has exec'd, the child is this test.
        const long readSyscall = ReadSyscallOf(pid);
        std::ifstream file(path);
        long number = -1;
        std::string firstArgument;
        if (file >> number >> firstArgument && number == readSyscall && firstArgument == "0x0") {
            return true;
        }
        usleep(1000);
    }
    return false;
}

// The CPU time, user and system, that a running process has used so far.
std::chrono::milliseconds CpuTimeOf(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    const std::string stat((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    // The command name may hold blanks; the fields after it do not. After
    // it come the state, then ten fields, then utime and stime.
    std::istringstream fields(stat.substr(stat.rfind(')') + 1));
    std::string skipped;
    for (int field = 0; field < 11; ++field) {
        fields >> skipped;
    }
    long long userTicks = 0;
    long long systemTicks = 0;
    fields >> userTicks >> systemTicks;
    return std::chrono::milliseconds{(userTicks + systemTicks) * 1000 / sysconf(_SC_CLK_TCK)};
}

// Reads from the program until what it showed contains `text`, or until the
// time is up or it writes nothing more. Returns what it showed up to and
// including `text` (all of it when `text` never came); the rest is kept for
// the next read.
std::string ReadUntil(ProgramRun& run, std::string_view text,
                      std::chrono::milliseconds patience = PatienceForOutput) {
    const auto deadline = Clock::now() + patience;
    std::string unread = Visible(run.written).substr(run.looked);
    while (unread.find(text) == std::string::npos) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd ready{run.fromProgram, POLLIN, 0};
        if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) {
            break;
        }
        char buffer[256];
        const ssize_t got = read(run.fromProgram, buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        run.written.append(buffer, static_cast<std::size_t>(got));
        unread = Visible(run.written).substr(run.looked);
    }
    const std::size_t found = unread.find(text);
    const std::size_t taken = found == std::string::npos ? unread.size() : found + text.size();
    run.looked += taken;
    return unread.substr(0, taken);
}

// Whether the program's side of the terminal has left line editing, waiting
// up to the patience for it. Wine's console does so once it is ready to read
// keys; keys typed before that would be edited into lines by the terminal,
// whose line end the console then takes for Ctrl-J, not Enter.
bool TakesKeysOneByOne(const ProgramRun& run) {
    const auto deadline = Clock::now() + PatienceForOutput;
    termios modes{};
    while (Clock::now() < deadline) {
        if (tcgetattr(run.fromProgram, &modes) == 0 && (modes.c_lflag & ICANON) == 0) {
            return true;
        }
        usleep(1000);
    }
    return false;
}

// Everything written to `file`.
std::string WrittenTo(std::FILE* file) {
    std::string written;
    char buffer[256];
    ssize_t got = 0;
    while ((got = pread(fileno(file), buffer, sizeof buffer, static_cast<off_t>(written.size()))) >
           0) {
        written.append(buffer, static_cast<std::size_t>(got));
    }
    return written;
}

void Type(const ProgramRun& run, std::string_view keys) {
    // A program that ended too early must fail the check below, not end the
    // test run by SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    ASSERT_EQ(write(run.toProgram, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
}

// The program's exit status, or -1 when it has not ended within the patience.
int ExitStatusOf(ProgramRun& run, std::chrono::milliseconds patience = PatienceForOutput) {
    const auto deadline = Clock::now() + patience;
    int status = 0;
    while (waitpid(run.child, &status, WNOHANG) == 0) {
        if (Clock::now() > deadline) {
            return -1;
        }
        usleep(1000);
    }
    run.child = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void Finish(ProgramRun& run) {
    if (run.child > 0) {
        kill(run.child, SIGKILL);
        waitpid(run.child, nullptr, 0);
    }
    close(run.toProgram);
    if (run.fromProgram != run.toProgram) {
        close(run.fromProgram);
    }
}

// Waits for `prompt`, checks that nothing follows it before the answer, and
// types the answer.
void Answer(ProgramRun& run, std::string_view prompt, std::string_view answer,
            std::string_view echo) {
    EXPECT_EQ(ReadUntil(run, prompt), prompt);
    EXPECT_EQ(ReadUntil(run, "\x01", QuietAfterPrompt), "") << "written before " << answer;
    Type(run, answer);
    EXPECT_EQ(ReadUntil(run, echo), echo);
}

// What the other side shows of a typed answer: a terminal turns its "\n"
// into "\r\n", wine's console echoes its CR as "\r\r\n", a pipe shows nothing.
std::string TerminalEcho(std::string_view typed) {
    return std::string(typed.substr(0, typed.size() - 1)) + "\r\n";
}
std::string WineConsoleEcho(std::string_view typed) {
    return std::string(typed.substr(0, typed.size() - 1)) + "\r\r\n";
}
std::string NoEcho(std::string_view /*typed*/) {
    return {};
}

// Answers the three questions in turn, as Answer does each.
void AnswerAll(ProgramRun& run, const char* const (&answers)[3],
               std::string (*echo)(std::string_view typed)) {
    constexpr std::string_view prompts[] = {
        "Enter old dvb shift: ", "Enter max ram freq (MHz): ", "Enter soc speedo: "};
    for (std::size_t question = 0; question < std::size(prompts); ++question) {
        Answer(run, prompts[question], answers[question], echo(answers[question]));
    }
}

TEST(OnATerminal, EachPromptShowsBeforeItsAnswerIsTyped) {
    ProgramRun run = StartOnTerminal();
    ASSERT_GT(run.child, 0);
    AnswerAll(run, {"3\n", "800\n", "1708\n"}, TerminalEcho);
    EXPECT_EQ(ReadUntil(run, "New dvb table shift: 3"), "New dvb table shift: 3");
    EXPECT_EQ(ExitStatusOf(run), 0);
    Finish(run);
}

TEST(OnATerminal, UnreadableFirstAnswerEndsTheRunWithoutWaiting) {
    struct Case {
        const char* typed;
        const char* echoed;
    };
    // After "-" the line end is all that is left: reading on past it would
    // wait for a line nobody is going to type.
    for (const Case c : {Case{"fast\n", "fast\r\n"}, Case{"-\n", "-\r\n"}}) {
        ProgramRun run = StartOnTerminal();
        ASSERT_GT(run.child, 0);
        Answer(run, "Enter old dvb shift: ", c.typed, c.echoed);
        const std::string rest = "Enter max ram freq (MHz): Enter soc speedo: Invalid values!\r\n";
        EXPECT_EQ(ReadUntil(run, rest), rest) << "after " << c.echoed;
        EXPECT_EQ(ExitStatusOf(run), 255) << "after " << c.echoed;
        Finish(run);
    }
}

TEST(OnPipes, EachPromptArrivesBeforeItsAnswerIsSent) {
    // A script that answers what it is asked sees each question at once,
    // although output to a pipe is buffered; and an answer ended by a lone CR
    // counts without waiting for the byte after it.
    struct Case {
        const char* answers[3];
        const char* result;
    };
    for (const Case& c : {Case{{"-2\n", "3200\n", "1708\n"}, "New dvb table shift: -11"},
                          Case{{"3\r", "800\r", "1708\r"}, "New dvb table shift: 3"}}) {
        ProgramRun run = StartOnPipes();
        ASSERT_GT(run.child, 0);
        AnswerAll(run, c.answers, NoEcho);
        EXPECT_EQ(ReadUntil(run, c.result), c.result);
        EXPECT_EQ(ExitStatusOf(run), 0) << c.result;
        Finish(run);
    }
}

TEST(OnANonBlockingPipe, AnswersThatArriveLateAreWaitedFor) {
    // Started with its input in non-blocking mode and no answer there yet,
    // the program must wait for the answers, not take "nothing yet" for the
    // end of input; and once they came, an end of input that follows must
    // end the wait too. Waiting costs no CPU time: the program sleeps until
    // its input is ready.
    struct Case {
        const char* why;
        const char* sent;
        bool thenClosed;
        const char* rest;
        int status;
    };
    const char* const prompts = "Enter max ram freq (MHz): Enter soc speedo: ";
    for (const Case& c : {
             Case{"all answers, input left open", "3\n800\n1708\n", false, "New dvb table shift: 3",
                  0},
             Case{"the last answer ended by the end of input", "3\n800\n1708", true,
                  "New dvb table shift: 3", 0},
             Case{"input ended before the last answer", "3\n800\n", true, "Invalid values!\n", 255},
         }) {
        ProgramRun run = StartOnPipes(InputMode::NonBlocking);
        ASSERT_GT(run.child, 0);
        EXPECT_EQ(ReadUntil(run, "Enter old dvb shift: "), "Enter old dvb shift: ");
        const std::chrono::milliseconds cpuBefore = CpuTimeOf(run.child);
        usleep(1000000);
        EXPECT_LT((CpuTimeOf(run.child) - cpuBefore).count(), 250)
            << "ms of CPU time spent waiting a second: " << c.why;
        Type(run, c.sent);
        if (c.thenClosed) {
            close(run.toProgram);
            run.toProgram = -1;
        }
        const std::string rest = prompts + std::string(c.rest);
        EXPECT_EQ(ReadUntil(run, rest), rest) << c.why;
        EXPECT_EQ(ExitStatusOf(run), c.status) << c.why;
        Finish(run);
    }
}

TEST(OnANonBlockingPipe, APromptLostToAFullOutputLeavesNoResult) {
    // With its output a non-blocking pipe that is full, the first prompt is
    // refused. The pipe is drained before the answers come, so every later
    // write goes through, the last flush included: only the earlier failure
    // shows that the user never saw the whole dialogue.
    ProgramRun run = StartOnPipes(InputMode::Blocking, OutputMode::NonBlockingAndFull);
    ASSERT_GT(run.child, 0);
    ASSERT_GT(run.filler, 0U);
    ASSERT_TRUE(WaitsForInput(run.child));
    std::vector<char> filler(run.filler);
    std::size_t drained = 0;
    ssize_t got = 0;
    while (drained < filler.size() &&
           (got = read(run.fromProgram, filler.data(), filler.size() - drained)) > 0) {
        drained += static_cast<std::size_t>(got);
    }
    ASSERT_EQ(drained, filler.size());
    Type(run, "3\n800\n1708\n");
    EXPECT_NE(ReadUntil(run, "New dvb table shift: 3").find("New dvb table shift: 3"),
              std::string::npos);
    EXPECT_EQ(ExitStatusOf(run), 255);
    Finish(run);
}

// The Windows program alone on its console, as when double-clicked in
// Explorer: wine on a terminal gives it just that. Enter is a CR there.
TEST(OnItsOwnWindowsConsole, TheVerdictStaysUntilAFreshEnter) {
    struct Case {
        const char* answers[3];
        const char* verdict;
        int status;
    };
    for (const Case& c : {Case{{"3\r", "800\r", "1708\r"}, "New dvb table shift: 3", 0},
                          Case{{"3\r", "100\r", "1708\r"}, "Invalid values!", 255}}) {
        ProgramRun run = StartOnTerminal();
        ASSERT_GT(run.child, 0);
        AnswerAll(run, c.answers, WineConsoleEcho);
        const std::string_view pause = "Press Enter to close this window.";
        const std::string shown = ReadUntil(run, pause);
        // The answer's echo, the verdict on a line of its own, then the pause.
        const std::size_t verdictAt = shown.find(c.verdict);
        ASSERT_NE(verdictAt, std::string::npos) << shown;
        const std::string lineEnd =
            shown.substr(verdictAt + std::strlen(c.verdict),
                         shown.size() - pause.size() - verdictAt - std::strlen(c.verdict));
        EXPECT_TRUE(!lineEnd.empty() && lineEnd.find_first_not_of("\r\n") == std::string::npos)
            << "between the verdict and the pause: [" << lineEnd << "]";
        EXPECT_TRUE(shown.ends_with(pause)) << shown;
        // The Enter that ended the last answer must not close the window.
        EXPECT_EQ(ExitStatusOf(run, std::chrono::milliseconds{500}), -1) << "closed unasked";
        Type(run, "\r");
        EXPECT_EQ(ExitStatusOf(run), c.status) << c.verdict;
        Finish(run);
    }
}

// The window is held open only for a program alone on its console that talks
// to it: anywhere else nobody is about to lose the result, and a pause would
// stop a shell or a script until somebody pressed Enter.
TEST(NoPauseOnAWindowsConsole, WhenStartedFromAShell) {
    // cmd shares its console with the program, which therefore is not alone.
    ProgramRun run = StartOnTerminal(ProgramFromAWindowsShellCommand());
    ASSERT_GT(run.child, 0);
    AnswerAll(run, {"3\r", "800\r", "1708\r"}, WineConsoleEcho);
    EXPECT_EQ(ReadUntil(run, "New dvb table shift: 3"), "New dvb table shift: 3");
    EXPECT_EQ(ExitStatusOf(run), 0);
    EXPECT_EQ(ReadUntil(run, "\x01", std::chrono::milliseconds{1000}), "")
        << "shown after the verdict";
    Finish(run);
}

TEST(NoPauseOnAWindowsConsole, WhenItsInputIsAPipe) {
    // Alone on its console, but answered by a script: the console shows the
    // dialogue, and nothing more is to be read from it.
    ProgramRun run = StartOnTerminal(ProgramCommand(), OnTheTerminal::AllButInput);
    ASSERT_GT(run.child, 0);
    Type(run, "3\r\n800\r\n1708\r\n");
    close(run.toProgram);
    run.toProgram = -1;
    const std::string shown =
        "Enter old dvb shift: Enter max ram freq (MHz): Enter soc speedo: New dvb table shift: 3";
    EXPECT_EQ(ReadUntil(run, shown), shown);
    EXPECT_EQ(ExitStatusOf(run), 0);
    EXPECT_EQ(ReadUntil(run, "\x01", std::chrono::milliseconds{1000}), "")
        << "shown after the verdict";
    Finish(run);
}

TEST(NoPauseOnAWindowsConsole, WhenItsOutputGoesToAFile) {
    // Alone on its console and answered there, but what it writes goes to a
    // file: a pause would wait for an Enter that its message, in the file,
    // never asked for.
    std::FILE* output = std::tmpfile();
    ASSERT_NE(output, nullptr);
    ProgramRun run = StartOnTerminal(ProgramCommand(), OnTheTerminal::AllButOutput, fileno(output));
    ASSERT_GT(run.child, 0);
    ASSERT_TRUE(TakesKeysOneByOne(run));
    Type(run, "3\r800\r1708\r");
    EXPECT_EQ(ExitStatusOf(run), 0) << "still running after the last answer";
    Finish(run);
    EXPECT_EQ(WrittenTo(output),
              "Enter old dvb shift: Enter max ram freq (MHz): Enter soc speedo: "
              "New dvb table shift: 3");
    std::fclose(output);
}

}  // namespace
