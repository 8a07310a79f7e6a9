/*
 * Finds, creates and enters the program's data directory. EnterDataDirectory resolves the path
 * from the two environment values, creates what is missing, withdraws access from other users and
 * only then changes the working directory. The change is process-wide, so relative paths used
 * before and after it mean different places. Failures come back as text in the result, not as file
 * system exceptions.
 */
#include "app/data_directory.h"

#include <system_error>

namespace bidmoor {

namespace {

namespace fs = std::filesystem;

bool IsSet(const char* value) {
    return value != nullptr && *value != '\0';
}

// Creates `directory` (and its parents) when missing; the last part only for us.
std::error_code CreateDataDirectory(const fs::path& directory) {
    std::error_code ec;
    // Parents that already exist are no error here; those created get the default permissions.
    fs::create_directories(directory.parent_path(), ec);
    if (ec) {
        return ec;
    }
    // True only when this call made the directory, so an existing one keeps its permissions here
    // and is left to CloseToOthers, which can then report the change.
    if (fs::create_directory(directory, ec)) {
        fs::permissions(directory, fs::perms::owner_all, ec);
        return ec;
    }
    if (ec) {
        return ec;
    }
    // The path exists already; a plain file of that name must not pass as the data directory.
    if (!fs::is_directory(directory, ec)) {
        return ec ? ec : std::make_error_code(std::errc::not_a_directory);
    }
    return {};
}

// An existing directory may have been made by hand or by an older copy open to everyone.
std::string CloseToOthers(const fs::path& directory, const std::string& name) {
    constexpr auto others = fs::perms::group_all | fs::perms::others_all;
    std::error_code ec;
    const auto perms = fs::status(directory, ec).permissions();
    if (ec || (perms & others) == fs::perms::none) {
        return {};
    }
    // Removes just these bits and keeps the owner's: 0755 becomes 0700.
    fs::permissions(directory, others, fs::perm_options::remove, ec);
    if (ec) {
        return "Bidmoor's data directory \"" + name +
               "\" is open to other users and cannot be closed (" + ec.message() + ")";
    }
    return "Bidmoor's data directory \"" + name +
           "\" was open to other users; it is now for you alone";
}

} // namespace

std::optional<fs::path> ResolveDataDirectory(const char* xdgDataHome, const char* home) {
    // A relative value such as "data" falls through to HOME: with "/home/u" the result is
    // "/home/u/.local/share/bidmoor".
    if (IsSet(xdgDataHome) && fs::path(xdgDataHome).is_absolute()) {
        return fs::path(xdgDataHome) / "bidmoor";
    }
    if (IsSet(home) && fs::path(home).is_absolute()) {
        return fs::path(home) / ".local" / "share" / "bidmoor";
    }
    return std::nullopt;
}

DataDirectoryResult EnterDataDirectory(const char* xdgDataHome, const char* home) {
    std::error_code ignored;
    // Read before anything changes, as each failure reports this directory as the one still in
    // use.
    const fs::path start = fs::current_path(ignored);
    const auto fail = [&](const std::string& what) {
        return DataDirectoryResult{
            start, what + "; Bidmoor works in \"" + start.string() + "\" instead.", {}};
    };
    const auto directory = ResolveDataDirectory(xdgDataHome, home);
    if (!directory) {
        return fail("Bidmoor has no data directory: neither XDG_DATA_HOME nor HOME is an "
                    "absolute path");
    }
    const std::string name = directory->lexically_normal().string();
    if (const std::error_code ec = CreateDataDirectory(*directory)) {
        return fail("Bidmoor cannot create its data directory \"" + name + "\" (" + ec.message() +
                    ")");
    }
    const std::string warning = CloseToOthers(*directory, name);
    std::error_code ec;
    fs::current_path(*directory, ec);
    if (ec) {
        return fail("Bidmoor cannot work in its data directory \"" + name + "\" (" + ec.message() +
                    ")");
    }
    return DataDirectoryResult{fs::current_path(ignored), {}, warning};
}

} // namespace bidmoor
