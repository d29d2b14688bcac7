#pragma once

#include <sys/types.h>
#include <string>
#include <vector>

namespace korvel::testing {

// The real korvel-server, started with the given arguments; its address is read from its first line of
// output.
class ServerProcess {
  public:
    // `stderr_file`, when given, receives what the server logs; otherwise the log goes to the test's own.
    explicit ServerProcess(const std::vector<std::string>& args, const std::string& stderr_file = {});
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;
    ~ServerProcess();

    const std::string& base_url() const { return base_url_; }
    pid_t pid() const { return pid_; }
    // Lowers the number of files the running server may have open.
    void limit_open_files(unsigned count);
    // SIGTERM, then the exit code (-1 when it did not exit normally).
    int stop();

  private:
    pid_t pid_ = -1;
    int stdout_fd_ = -1;
    std::string base_url_;
};

struct ProcessOutcome {
    int exit_code;
    std::string standard_output;
    std::string standard_error;
};

// Runs korvel-server to its end (for start-up failures and --help).
ProcessOutcome run_server_to_end(const std::vector<std::string>& args);

std::string random_password();

}  // namespace korvel::testing
