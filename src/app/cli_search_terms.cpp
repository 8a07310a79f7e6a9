// bidmoor-cli's popular search terms: the dialog's loader on the calling thread, its rows on
// standard output.

#include "app/cli_commands.h"
#include "research/search_terms_rows.h"
#include "research/search_terms_thread.h"

#include <memory>
#include <string>
#include <vector>

namespace bidmoor {

namespace {

// Fetches the popular search terms for one word and prints them as a list. SearchTermsCommand
// checks the arguments and runs the loader on its own thread of execution, so no waiting is
// needed; StreamOwner receives the callbacks, reports a failed fetch at once and keeps the rows.
// The exit status is worked out last, from the loader and the owner together.
constexpr int kFetchFailed = 1;
// The loader's work ended on an error of its own; it has written the cause on standard error.
constexpr int kLoadFailed = 4;

class StreamOwner final : public SearchTermsOwner {
public:
    explicit StreamOwner(std::ostream& err) : err_(err) {}

    void SearchTermsFetchFailed(long, const std::string& error) override {
        failed_ = true;
        err_ << "bidmoor-cli: " << kSearchTermsFetchErrorTitle << ": " << error << '\n';
    }
    void SearchTermsStatus(long, const std::string&) override {}
    // Copies the rows, because the command reads them after the loader has run. A further call
    // would replace them, not add to them.
    void SearchTermsLoaded(long, const std::vector<SearchTermRow>& rows) override { rows_ = rows; }

    bool failed() const { return failed_; }
    const std::vector<SearchTermRow>& rows() const { return rows_; }

private:
    std::ostream& err_;
    bool failed_ = false;
    std::vector<SearchTermRow> rows_;
};

} // namespace

int SearchTermsCommand(CliContext& c) {
    if (const int bad = TakeFormatOption(c)) {
        return bad;
    }
    std::string word;
    bool haveWord = false;
    for (std::size_t at = 0; at < c.args.size(); ++at) {
        const std::string& arg = c.args[at];
        if (arg == "--site") {
            if (at + 1 >= c.args.size()) {
                return UsageError(c.err, "--site needs a value");
            }
            if (!SiteArgument(c.args[++at])) {
                return UsageError(c.err, "--site needs usa or uk");
            }
        } else if (!haveWord && (arg.empty() || arg.front() != '-')) {
            word = arg;
            haveWord = true;
        } else {
            return UsageError(c.err, "unexpected argument for search-terms: " + arg);
        }
    }
    // Covers a missing word and an empty one alike, since the loop accepts an empty argument as
    // the word.
    if (word.empty()) {
        return UsageError(c.err, "search-terms needs a word");
    }

    // Shared with the loader, and held here so that the rows and the failure flag can still be
    // read after the run.
    auto owner = std::make_shared<StreamOwner>(c.err);
    CLoadSearchTermsThread loader;
    loader.SetWord(word);
    loader.SetService(c.settings.suggestionUrl, c.settings.network);
    loader.SetOwner(owner, 1);
    // Word, service and owner have to be set before this call, which does the work on the calling
    // thread.
    loader.RunHere();
    ListTable table{kSearchTermsListHeadings, {}};
    for (const SearchTermRow& row : owner->rows()) {
        table.AddRow({row.rank, row.occurrences, row.term});
    }
    // Printed before the failure checks, so a list, possibly empty, comes out even when the status
    // is not 0. The text form puts tabs between the same three columns as the table.
    PrintList(c, table, [&] {
        std::string text;
        for (const SearchTermRow& row : owner->rows()) {
            text += row.rank + '\t' + row.occurrences + '\t' + row.term + '\n';
        }
        return text;
    });
    // An error of the loader itself is tested first, so it gives 4 even if a fetch failed too.
    if (loader.Failed()) {
        return kLoadFailed;
    }
    return owner->failed() ? kFetchFailed : 0;
}

} // namespace bidmoor
