#pragma once
// The query file: a `QueryFileRecord` and its category names in the object archive layout the
// program has always written, and the load and save of such a file.

#include "hotitems/query_file_record.h"

#include <optional>
#include <string>
#include <string_view>

namespace bidmoor {

inline constexpr const char* kQueryFileExtension = "sbqry";
inline constexpr const char* kQueryFileFilter = "Bidmoor Query File (*.sbqry)|*.sbqry||";
inline constexpr const char* kSaveQueryTitle = "Save New Bidmoor Query !";
inline constexpr const char* kLoadQueryTitle = "Choose New Bidmoor Query To Load !";
inline constexpr const char* kQueryFileErrorTitle = "Bidmoor Error !";
inline constexpr const char* kCannotLoadFile = "Cannot Load File :";
inline constexpr const char* kCannotSaveFile = "Cannot Save To File :";

// The bytes of a query file holding `settings`.
std::string WriteQueryFileBytes(const QueryFileRecord& settings);
// The record of a query file's bytes; nothing when the bytes are no query file (cut short, an
// unknown or wrong class, a reference or a length or count the bytes cannot hold, an empty
// category name, more than 100,000 categories).
std::optional<QueryFileRecord> ReadQueryFileBytes(std::string_view bytes);

struct QueryFileStatus {
    enum class Kind {
        Done,
        // The file could not be opened or created: `message` is the system's own text.
        CannotOpen,
        // The content could not be read or written: `message` is "Cannot Load File :" or
        // "Cannot Save To File :" followed by the full path.
        ContentError,
    };
    Kind kind = Kind::Done;
    std::string message;

    bool ok() const { return kind == Kind::Done; }
};

// Reads the whole file. Nothing on a failure, with the reason in `status`.
std::optional<QueryFileRecord> LoadQueryFile(const std::string& path, QueryFileStatus& status);
// Writes the whole file into a temporary file beside it that replaces the old file only once
// complete, so a failed save leaves the previous query whole.
QueryFileStatus SaveQueryFile(const std::string& path, const QueryFileRecord& settings);

// A name typed without an extension gets ".sbqry".
std::string WithQueryFileExtension(std::string path);

} // namespace bidmoor
