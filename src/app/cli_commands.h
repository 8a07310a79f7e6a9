#pragma once
// What the commands of bidmoor-cli share, and the commands that live in files of their own.

#include "base/messages.h"
#include "web/list_export.h"
#include "web/marketplace_site.h"
#include "web/settings.h"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace bidmoor {

// Message boxes become lines on standard error.
class StreamMessages final : public Messages {
public:
    explicit StreamMessages(std::ostream& err) : err_(err) {}
    MessageAnswer Show(const Message& message) override {
        err_ << message.text << '\n';
        return message.buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Ok;
    }

private:
    std::ostream& err_;
};

// One run of a command: the settings and the arguments after the command's name.
struct CliContext {
    Settings settings;
    std::vector<std::string> args;
    std::ostream& out;
    std::ostream& err;
};

// Writes "bidmoor-cli: WHAT" and the usage; returns the usage error's exit status, 2.
int UsageError(std::ostream& err, const std::string& what);
// "usa" or "uk".
std::optional<SiteId> SiteArgument(const std::string& arg);
// Says what an export did, as the desktop program's message would; 0 written, 3 otherwise.
int ReportExport(CliContext& c, const ExportResult& result);

// hot-items QUERY [--export FILE] [--report FILE]
int HotItemsCommand(CliContext& c);
// query-file write FILE QUERY | query-file show FILE
int QueryFileCommand(CliContext& c);
// related KEYWORD [--site usa|uk] [--export FILE] [--report FILE]
int RelatedCommand(CliContext& c);

} // namespace bidmoor
