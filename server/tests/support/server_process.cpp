/*
 * Starts the server binary as a child process and follows it through pipes. A ServerProcess waits
 * for the banner line, takes the base URL from it and keeps the pid and the stdout pipe until
 * stop; run_server_to_end instead collects both output streams and then the exit code. Both ways
 * share spawn_server, read_from and wait_exit_code.
 */
#include "support/server_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <stdexcept>

#include "modules/accounts/session_tokens.h"

extern char** environ;

namespace korvel::testing {
namespace {

constexpr std::string_view kBanner = "korvel-server listening on ";
// Bounds a whole read_from call, so it also limits how long run_server_to_end waits for each
// stream to end.
constexpr int kStartTimeoutMs = 30'000;

struct Spawned {
    pid_t pid;
    int stdout_fd;
    int stderr_fd;
};

Spawned spawn_server(const std::vector<std::string>& args, bool capture_stderr,
                     const std::string& stderr_file = {}) {
    std::array<int, 2> out{};
    std::array<int, 2> err{};
    // O_CLOEXEC keeps the original pipe descriptors out of the started server. The copies that
    // dup2 makes lack the flag, so the server still has its standard streams.
    if (pipe2(out.data(), O_CLOEXEC) != 0 || pipe2(err.data(), O_CLOEXEC) != 0)
        throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    if (capture_stderr) posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    // File actions run in the order they were added, so a log file given here would replace a
    // captured stderr.
    if (!stderr_file.empty()) {
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, stderr_file.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }

    std::vector<std::string> argv_text{KORVEL_SERVER_BIN};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers refer into the strings of argv_text, which must not be changed or resized from
    // here until the spawn.
    for (auto& arg : argv_text) argv.push_back(arg.data());
    argv.push_back(nullptr);

    pid_t pid = -1;
    const int failed = posix_spawn(&pid, KORVEL_SERVER_BIN, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent has to drop its write ends: while one stays open, reading the pipe would not
    // reach end of stream after the server exits.
    close(out[1]);
    close(err[1]);
    if (failed != 0) throw std::runtime_error("cannot start " KORVEL_SERVER_BIN);
    return {pid, out[0], err[0]};
}

// Reads until end of stream, or until the first line when first_line_only.
std::string read_from(int fd, bool first_line_only) {
    std::string text;
    // One deadline covers all rounds of the loop, so output that trickles in does not extend the
    // wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartTimeoutMs);
    for (;;) {
        if (first_line_only && text.find('\n') != std::string::npos) return text.substr(0, text.find('\n'));
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd waiting{fd, POLLIN, 0};
        if (left.count() <= 0 || poll(&waiting, 1, static_cast<int>(left.count())) <= 0) {
            throw std::runtime_error("korvel-server said nothing in time");
        }
        std::array<char, 512> chunk{};
        const auto got = read(fd, chunk.data(), chunk.size());
        // End of stream before a newline returns what came so far. For a server that died at
        // start-up, the constructor's banner check then rejects that text.
        if (got <= 0) return text;
        text.append(chunk.data(), static_cast<std::size_t>(got));
    }
}

int wait_exit_code(pid_t pid) {
    int status = 0;
    // Blocks until the child ends and reaps it. A child ended by a signal has no exit code and
    // gives -1.
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

ServerProcess::ServerProcess(const std::vector<std::string>& args, const std::string& stderr_file) {
    auto spawned = spawn_server(args, false, stderr_file);
    // Nothing is captured from stderr here; the server writes to the given file or to the stderr
    // it inherits.
    close(spawned.stderr_fd);
    pid_ = spawned.pid;
    stdout_fd_ = spawned.stdout_fd;
    std::string line;
    try {
        line = read_from(stdout_fd_, true);
    } catch (...) {
        // A destructor does not run for an object whose constructor throws, so the child must be
        // stopped and reaped here.
        stop();
        throw;
    }
    if (!line.starts_with(kBanner)) {
        stop();
        throw std::runtime_error("unexpected first line: " + line);
    }
    base_url_ = line.substr(kBanner.size());
}

ServerProcess::~ServerProcess() { stop(); }

void ServerProcess::limit_open_files(unsigned count) {
    // Sets the soft and the hard limit together, so the server cannot raise its soft limit back
    // above the count.
    const rlimit limit{count, count};
    if (prlimit(pid_, RLIMIT_NOFILE, &limit, nullptr) != 0) throw std::runtime_error("prlimit");
}

int ServerProcess::stop() {
    // Makes a second call harmless, such as the destructor's after an explicit stop. It also keeps
    // -1 away from kill, which would signal every process the user may signal.
    if (pid_ <= 0) return -1;
    kill(pid_, SIGTERM);
    const int code = wait_exit_code(pid_);
    pid_ = -1;
    close(stdout_fd_);
    return code;
}

ProcessOutcome run_server_to_end(const std::vector<std::string>& args) {
    auto spawned = spawn_server(args, true);
    ProcessOutcome outcome{};
    outcome.standard_output = read_from(spawned.stdout_fd, false);
    outcome.standard_error = read_from(spawned.stderr_fd, false);
    close(spawned.stdout_fd);
    close(spawned.stderr_fd);
    outcome.exit_code = wait_exit_code(spawned.pid);
    return outcome;
}

std::string random_password() { return accounts::new_session_token(); }

}  // namespace korvel::testing
