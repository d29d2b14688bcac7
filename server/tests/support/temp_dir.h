#pragma once

#include <filesystem>
#include <string_view>

namespace korvel::testing {

// A fresh folder under the system's temporary folder, removed with everything in it at the end of its scope.
class TempDir {
  public:
    TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir();

    const std::filesystem::path& path() const { return path_; }
    // Writes a file below the folder, creating its parent folders.
    std::filesystem::path write(std::string_view relative, std::string_view content) const;

  private:
    std::filesystem::path path_;
};

}  // namespace korvel::testing
