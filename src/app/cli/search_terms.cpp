// search-terms: the popular search terms, the dialog's loader waited for on the calling thread, its
// rows on standard output.

#include "app/cli/command.h"
#include "app/cli/list_format.h"
#include "app/cli/query_options.h"

#include "research/search_terms_load.h"
#include "research/search_terms_rows.h"

#include <memory>
#include <string>
#include <vector>

namespace bidmoor::cli {

namespace {

// Receives the loader's calls and keeps what the command needs afterwards: the rows, and whether a
// fetch failed. The number passed with each call is ignored, since one owner serves one load here.
class StreamOwner final : public SearchTermsOwner {
public:
    explicit StreamOwner(std::ostream& err) : err_(err) {}

    // The error is written at once, but the command goes on; the flag decides the exit code at the
    // end.
    void SearchTermsFetchFailed(long, const std::string& error) override {
        failed_ = true;
        err_ << "bidmoor-cli: " << kSearchTermsFetchErrorTitle << ": " << error << '\n';
    }
    void SearchTermsStatus(long, const std::string&) override {}
    // The rows are copied, so they can still be read after the loader's call has returned. A later
    // call would replace them, not add to them.
    void SearchTermsLoaded(long, const std::vector<SearchTermRow>& rows) override { rows_ = rows; }

    bool failed() const { return failed_; }
    const std::vector<SearchTermRow>& rows() const { return rows_; }

private:
    std::ostream& err_;
    bool failed_ = false;
    std::vector<SearchTermRow> rows_;
};

int SearchTerms(CommandRun& run) {
    // The service is the same for both sites: --site is checked, and changes nothing.
    SiteFromOptions(run.args);
    run.format = FormatFromOptions(run.args);
    const auto& positional = run.args.Positional();
    if (positional.empty() || positional.front().empty()) {
        throw UsageError{"search-terms needs a WORD"};
    }
    if (positional.size() > 1) {
        throw UsageError{"search-terms takes one WORD: '" + positional[1] + "'"};
    }

    auto owner = std::make_shared<StreamOwner>(run.err);
    SearchTermsLoad loader;
    loader.SetWord(positional.front());
    loader.SetService(run.settings().suggestionUrl, run.settings().network);
    loader.SetOwner(owner, 1);
    loader.RunHere();
    // The loader's work ended on an error of its own; it has written the cause.
    if (loader.Failed()) {
        return kExitStopped;
    }
    // A page that broke off gives no rows: a cut list would pass for the whole one.
    if (owner->failed()) {
        return kExitUnreadable;
    }
    ListTable table{kSearchTermsListHeadings, {}};
    for (const SearchTermRow& row : owner->rows()) {
        table.AddRow({row.rank, row.occurrences, row.term});
    }
    PrintList(run, table, [&] {
        std::string text;
        for (const SearchTermRow& row : owner->rows()) {
            text += row.rank + '\t' + row.occurrences + '\t' + row.term + '\n';
        }
        return text;
    });
    return kExitDone;
}

} // namespace

const Command& SearchTermsCommand() {
    static const Command command{
        "search-terms",
        {{"search-terms WORD [--site usa|uk]",
          "the popular search terms holding WORD, in the service's order: rank, occurrences and "
          "term, tab-separated (the service is the same for both sites)"}},
        {
            SiteOption("accepted for the other commands' sake: the service is the same for both "
                       "sites"),
            FormatOption(),
        },
        false,
        SearchTerms,
    };
    return command;
}

} // namespace bidmoor::cli
