#pragma once
// The site option and the QUERY options, read in one place for every command that takes them.

#include "app/cli/command.h"
#include "hotitems/query_file.h"
#include "hotitems/query_file_record.h"
#include "marketplace/marketplace_site.h"

#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

namespace bidmoor::cli {

// "--site usa|uk", with the line of the command's help.
CliOption SiteOption(std::string_view help);
// The site `name` names; a usage error for `what` (the option or command) otherwise.
SiteId SiteNamed(std::string_view what, std::string_view name);
// The site of --site; nothing when it was not given.
std::optional<SiteId> SiteFromOptions(const Arguments& args);
// The site of keywords and auctions: their argument usa|uk, or --site, or both when they agree.
SiteId SiteFromArgumentOrOption(const Arguments& args, std::string_view command);

// The QUERY options (--site among them) and the help block that describes them.
std::span<const CliOption> QueryOptions();
std::string_view QueryHelp();

// The query record of the QUERY options: the query dialog's defaults, or the file of --query,
// with every other query option over it (a criterion replaces the one of its group, the first
// --category the categories). Throws UsageError for a wrong value or two criteria of one group,
// before any file is read; nothing, with the file's error on `err`, when --query's file cannot
// be read.
std::optional<QueryFileRecord> QueryFromOptions(const Arguments& args, std::ostream& err);

// A query file that cannot be opened names the file and the system's reason; one whose content
// is wrong gives the program's own message, which names the file.
std::string QueryFileErrorText(const std::string& path, const QueryFileStatus& status);

} // namespace bidmoor::cli
