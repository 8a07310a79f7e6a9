/*
 * Turns the result of a list export into the title and text shown to the user, starting from the
 * error title, which only a written list replaces.
 */
#include "export/export_message.h"

namespace bidmoor {

Message ExportOutcomeMessage(const ExportResult& result) {
    Message message;
    message.title = "Bidmoor Error";
    switch (result.outcome) {
    case ExportOutcome::Written:
        message.text = "List Has Been Successfully Exported.";
        message.title = "Bidmoor";
        break;
    case ExportOutcome::UnknownExtension:
        message.text = "The list was not exported: the name " + result.fileName +
                       " ends in no known extension. Use .html or .txt.";
        break;
    case ExportOutcome::CannotCreate:
    case ExportOutcome::WriteFailed:
        // With no error text the sentence ends after the file name; otherwise a colon and the
        // reason follow.
        message.text = "The list could not be written to " + result.fileName +
                       (result.error.empty() ? std::string(".") : ": " + result.error);
        break;
    }
    return message;
}

} // namespace bidmoor
