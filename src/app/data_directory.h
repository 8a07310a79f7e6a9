#pragma once
// The working directory of the copy started from the desktop menu. The program keeps files in its
// working directory (the banner picture, "table.txt", flag pictures a user places there); started
// from the menu that would be the home directory itself, so the desktop entry asks for this one.

#include <filesystem>
#include <optional>
#include <string>

namespace bidmoor {

// The option only the desktop entry passes.
inline constexpr const char* kDataDirectoryOption = "--data-dir";

// $XDG_DATA_HOME/bidmoor, else $HOME/.local/share/bidmoor. An unset, empty or relative
// XDG_DATA_HOME counts as not set (a relative one is invalid for the base directory rules).
// Nothing when neither gives an absolute path.
std::optional<std::filesystem::path> ResolveDataDirectory(const char* xdgDataHome,
                                                          const char* home);

struct DataDirectoryResult {
    std::filesystem::path directory; // the working directory afterwards
    std::string error;               // empty when the data directory was entered
    std::string warning;             // one line when an existing one had to be closed to others
};

// Resolves the data directory, creates it when missing (mode 0700: it may hold a bidmoor.ini
// with the FTP password), closes an existing one that group or others may use (saying so in
// `warning`) and makes it the working directory. On failure the working directory
// stays where it was and `error` says what happened and where the program works instead.
DataDirectoryResult EnterDataDirectory(const char* xdgDataHome, const char* home);

} // namespace bidmoor
