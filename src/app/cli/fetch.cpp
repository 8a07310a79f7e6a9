// fetch: a page as the program reads it.

#include "app/cli/command.h"
#include "base/main_window_services.h"
#include "net/page_fetch.h"

namespace bidmoor::cli {

namespace {

int Fetch(CommandRun& run) {
    const auto& positional = run.args.Positional();
    if (positional.empty()) {
        throw UsageError{"fetch needs a URL"};
    }
    if (positional.size() > 1) {
        throw UsageError{"fetch takes one URL: '" + positional[1] + "'"};
    }
    const std::string& url = positional.front();
    Connection connection(run.settings().network);
    // As the main window reads its pages.
    FetchOptions options = MainWindowFetchOptions();
    if (run.args.Has("lines")) {
        options.onLine = [&run](std::string_view line) { run.out << line << '\n'; };
    }
    const FetchResult result = PageFetch(connection, url, options);
    run.out << result.text;
    run.out.flush();
    // An error status is still a page; a page that could not be read is not.
    if (result.failed) {
        run.err << "bidmoor-cli: fetch " << url << ": " << result.error << '\n';
        return kExitUnreadable;
    }
    return kExitDone;
}

} // namespace

const Command& FetchCommand() {
    static const Command command{
        "fetch",
        {{"fetch URL [--lines]", "print the page text of URL (--lines: one line each)"}},
        {{"lines", {}, "print one line of the page each"}},
        false,
        Fetch,
    };
    return command;
}

} // namespace bidmoor::cli
