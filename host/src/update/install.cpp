/*
 * Writes the new program to a temporary file, makes it executable, syncs it and renames it over
 * the old one. Each failed step removes the temporary file and leaves the old program in place.
 */
#include "update/install.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace korvel::update {
namespace {

std::string reason(int error) { return std::generic_category().message(error); }

}  // namespace

Done replaceExecutable(const std::filesystem::path& executable, std::string_view content) {
    // Beside the program, so the rename never crosses file systems.
    std::string temporary = (executable.parent_path() / ".korvel-update-XXXXXX").string();
    // mkstemp fills in the X's within `temporary` itself, so later steps use the real name.
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) return Failure{"não foi possível criar " + temporary + ": " + reason(errno)};
    auto fail = [&](const std::string& step) {
        // Saved first, because close and unlink may overwrite errno.
        const int error = errno;
        ::close(fd);
        ::unlink(temporary.c_str());
        return Failure{step + ": " + reason(error)};
    };
    for (std::size_t written = 0; written < content.size();) {
        // write may take only part of the data, so the loop resumes at `written`.
        const auto count = ::write(fd, content.data() + written, content.size() - written);
        if (count < 0) {
            if (errno == EINTR) continue;
            return fail("falha ao gravar a nova versão");
        }
        written += static_cast<std::size_t>(count);
    }
    // mkstemp creates the file readable and writable by its owner only.
    if (::fchmod(fd, 0755) != 0) return fail("falha ao tornar a nova versão executável");
    // The data must reach the disk before the rename makes it the program.
    if (::fsync(fd) != 0) return fail("falha ao gravar a nova versão");
    // `fail` is not used from here on, since it would close the descriptor a second time.
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return Failure{"falha ao gravar a nova versão: " + reason(error)};
    }
    if (::rename(temporary.c_str(), executable.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return Failure{"falha ao substituir " + executable.string() + ": " + reason(error)};
    }
    return done();
}

}  // namespace korvel::update
