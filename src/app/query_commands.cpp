#include "app/query_commands.h"

namespace bidmoor {

QueryCommands::QueryCommands(LoadProtocol& protocol, Messages& messages, Window& window)
    : protocol_(protocol), messages_(messages), window_(window) {}

void QueryCommands::Tell(const char* text, const char* title) {
    messages_.Show({text, title, MessageButtons::Ok, MessageIcon::None, true});
}

void QueryCommands::Stop(bool greyReport) {
    protocol_.ClearQueryRunning();
    window_.ShowStopIdle();
    if (greyReport) {
        window_.ShowReportIdle();
    }
    Tell(kQueryStoppedText, kQueryStoppedTitle);
}

void QueryCommands::NewQuery() {
    const MessageAnswer answer = messages_.Show(
        {kNewQueryPrompt, kNewQueryPromptTitle, MessageButtons::YesNo, MessageIcon::Warning, true});
    if (answer != MessageAnswer::Yes) {
        return;
    }
    if (protocol_.QueryRunning()) {
        Stop(true);
    }
    // The searched pages were reset as the query started, before its workers could count
    // one: a reset here would lose the pages counted while the dialog closed.
    if (window_.RunQueryDialog()) {
        Tell(kQueryBeganText, kQueryBeganTitle);
    }
}

void QueryCommands::StopQuery() {
    if (!protocol_.QueryRunning()) {
        Tell(kNoQueryToStopText, kQueryCommandErrorTitle);
        return;
    }
    // A query that found items keeps its report picture in colour.
    Stop(window_.ResultRows() == 0);
}

void QueryCommands::Report() {
    if (protocol_.QueryRunning()) {
        Tell(kWaitForQueryText, kQueryCommandErrorTitle);
        return;
    }
    if (!protocol_.ReportReady()) {
        if (window_.ResultRows() == 0) {
            Tell(kNothingToReportText, kQueryCommandErrorTitle);
            return;
        }
        protocol_.SetReportReady(true);
        window_.StartReportComputation();
        window_.ShowReport(true);
        return;
    }
    window_.ShowReport(!window_.ReportShown());
}

} // namespace bidmoor
