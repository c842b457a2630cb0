// The program on a terminal, and on pipes driven the way a person answers:
// each question must be on screen before its answer is typed, and a run that
// is already invalid must not wait for more.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds PatienceForOutput{10000};
// How long a prompt is watched for anything written after it too early.
constexpr std::chrono::milliseconds QuietAfterPrompt{150};

struct ProgramRun {
    pid_t child = -1;
    int toProgram = -1;
    int fromProgram = -1;
    std::string unread;  // written by the program, not yet looked at
};

[[noreturn]] void ExecProgram() {
    execl(DVB_SHIFT_PROGRAM, DVB_SHIFT_PROGRAM, static_cast<char*>(nullptr));
    _exit(127);
}

ProgramRun StartOnTerminal() {
    ProgramRun run;
    const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
    if (terminal < 0 || grantpt(terminal) != 0 || unlockpt(terminal) != 0) {
        return run;
    }
    const std::string side = ptsname(terminal);
    run.child = fork();
    if (run.child == 0) {
        setsid();
        const int user = open(side.c_str(), O_RDWR);
        ioctl(user, TIOCSCTTY, 0);
        dup2(user, STDIN_FILENO);
        dup2(user, STDOUT_FILENO);
        dup2(user, STDERR_FILENO);
        close(user);
        close(terminal);
        ExecProgram();
    }
    run.toProgram = terminal;
    run.fromProgram = terminal;
    return run;
}

ProgramRun StartOnPipes() {
    ProgramRun run;
    int input[2];
    int output[2];
    if (pipe(input) != 0 || pipe(output) != 0) {
        return run;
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

// Reads from the program until what it wrote contains `text`, or until the
// time is up or it writes nothing more. Returns what it wrote up to and
// including `text` (all of it when `text` never came); the rest is kept for
// the next read.
std::string ReadUntil(ProgramRun& run, std::string_view text,
                      std::chrono::milliseconds patience = PatienceForOutput) {
    const auto deadline = Clock::now() + patience;
    while (run.unread.find(text) == std::string::npos) {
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
        run.unread.append(buffer, static_cast<std::size_t>(got));
    }
    const std::size_t found = run.unread.find(text);
    const std::size_t taken = found == std::string::npos ? run.unread.size() : found + text.size();
    std::string seen = run.unread.substr(0, taken);
    run.unread.erase(0, taken);
    return seen;
}

void Type(const ProgramRun& run, std::string_view keys) {
    ASSERT_EQ(write(run.toProgram, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
}

// The program's exit status, or -1 when it has not ended within the patience.
int ExitStatusOf(ProgramRun& run) {
    const auto deadline = Clock::now() + PatienceForOutput;
    int status = 0;
    while (waitpid(run.child, &status, WNOHANG) == 0) {
        if (Clock::now() > deadline) {
            kill(run.child, SIGKILL);
            waitpid(run.child, &status, 0);
            run.child = -1;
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

TEST(OnATerminal, EachPromptShowsBeforeItsAnswerIsTyped) {
    ProgramRun run = StartOnTerminal();
    ASSERT_GT(run.child, 0);
    // The terminal echoes each answer and turns its "\n" into "\r\n".
    Answer(run, "Enter old dvb shift: ", "3\n", "3\r\n");
    Answer(run, "Enter max ram freq (MHz): ", "800\n", "800\r\n");
    Answer(run, "Enter soc speedo: ", "1708\n", "1708\r\n");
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
    // although output to a pipe is buffered.
    ProgramRun run = StartOnPipes();
    ASSERT_GT(run.child, 0);
    Answer(run, "Enter old dvb shift: ", "-2\n", "");
    Answer(run, "Enter max ram freq (MHz): ", "3200\n", "");
    Answer(run, "Enter soc speedo: ", "1708\n", "");
    EXPECT_EQ(ReadUntil(run, "New dvb table shift: -11"), "New dvb table shift: -11");
    EXPECT_EQ(ExitStatusOf(run), 0);
    Finish(run);
}

}  // namespace
