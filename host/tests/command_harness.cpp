/*
 * Implements the fixture and the fake vault behind the command tests. SetUp points the
 * configuration variable at a temporary folder and TearDown puts the environment back, while run
 * turns a callback reply into a return value. FakeVault routes its three operations through
 * answer, where the mode decides whether and when a callback fires.
 */
#include "command_harness.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace korvel::testing {
namespace {

// Copies the value, since a later setenv may invalidate the pointer, and keeps unset apart from
// set but empty.
std::optional<std::string> getEnv(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

void restoreEnv(const char* name, const std::optional<std::string>& value) {
    if (value) {
        setenv(name, value->c_str(), 1);
    } else {
        unsetenv(name);
    }
}

}  // namespace

void FakeVault::answer(std::function<void()> available, std::function<void()> unavailable) {
    // Counted before the mode is looked at, so silent and held operations are included.
    ++calls;
    switch (mode) {
        case Mode::Available:
            return available();
        case Mode::Unavailable:
            return unavailable();
        case Mode::Silent:
            return;
        case Mode::Held:
            // Only the successful outcome is kept, so a held operation succeeds on release
            // whatever the mode is by then.
            held_.push_back(std::move(available));
    }
}

void FakeVault::read(ReadDone done) {
    // stored is read when the answer runs, not when it is asked for, so a held read sees writes
    // released before it.
    answer([this, done] { done(stored); }, [done] { done(std::nullopt); });
}

void FakeVault::write(const std::string& secret, WriteDone done) {
    answer(
        [this, secret, done] {
            stored = secret;
            done(true);
        },
        [done] { done(false); });
}

void FakeVault::remove(RemoveDone done) {
    answer(
        [this, done] {
            stored.reset();
            done();
        },
        done);
}

void FakeVault::releaseHeld() {
    // Moved out first because a callback may start another operation that is held again; that one
    // waits for the next release instead of changing the list being walked.
    auto pending = std::move(held_);
    held_.clear();
    for (auto& next : pending) next();
}

void CommandTest::SetUp() {
    // mkdtemp replaces the XXXXXX in place, which is why the string is mutable.
    std::string pattern = (std::filesystem::temp_directory_path() / "korvel-host-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    savedXdg_ = getEnv("XDG_CONFIG_HOME");
    // Saved although SetUp does not change it, because tests may.
    savedHome_ = getEnv("HOME");
    setenv("XDG_CONFIG_HOME", configHome().c_str(), 1);
}

void CommandTest::TearDown() {
    restoreEnv("XDG_CONFIG_HOME", savedXdg_);
    restoreEnv("HOME", savedHome_);
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

void CommandTest::writeFile(const std::filesystem::path& file, const std::string& text) const {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

std::string CommandTest::readFile(const std::filesystem::path& file) const {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Result<nlohmann::ordered_json> CommandTest::run(commands::HostCommands& on, std::string_view command,
                                                std::string_view args) {
    std::optional<Result<nlohmann::ordered_json>> reply;
    on.run(command, args, [&reply](Result<nlohmann::ordered_json> answer) { reply = std::move(answer); });
    QElapsedTimer waited;
    waited.start();
    // A reply given during the call skips this loop altogether.
    while (!reply && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    if (!reply) return Failure{"no reply within 5 s"};
    return *reply;
}

}  // namespace korvel::testing
