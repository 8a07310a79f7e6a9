// query-file: a query saved from the QUERY options, and a query file shown as JSON.

#include "app/cli/command.h"
#include "app/cli/query_options.h"

#include "export/list_export.h"
#include "hotitems/query_file.h"
#include "hotitems/query_file_record.h"

#include <cstdint>
#include <string>

namespace bidmoor::cli {

namespace {

// The record as one JSON object, its fields in their order in the file's record, texts read as
// Windows-1252 and written as UTF-8.
std::string QueryJson(const QueryFileRecord& q) {
    // The object is put together by hand, one field after another, so the order of the calls below
    // is the order of the fields in the output.
    std::string out = "{\n";
    bool first = true;
    // Every field has to start here, because this writes the separator in front of a field and
    // never after one. The first call gives `  "typo_hunter": `, the next begins with a comma and
    // a line break, and so no comma is left before the closing brace. The name is not escaped, so
    // it must be a plain literal.
    const auto key = [&](const char* name) {
        out += first ? "  \"" : ",\n  \"";
        out += name;
        out += "\": ";
        first = false;
    };
    const auto flag = [&](const char* name, bool on) {
        key(name);
        out += on ? "true" : "false";
    };
    const auto number = [&](const char* name, std::int32_t value) {
        key(name);
        out += std::to_string(value);
    };
    flag("typo_hunter", q.typoHunter());
    // The array has no helper of its own: key() writes only the name and colon, and the value
    // follows by hand. An empty category list gives `[]`.
    key("categories");
    out += '[';
    for (std::size_t i = 0; i < q.categories().size(); ++i) {
        out += i == 0 ? "" : ", ";
        AppendJsonString(out, q.categories()[i]);
    }
    out += ']';
    flag("bid_filter_on", q.bids().filterOn);
    flag("days_filter_on", q.days().filterOn);
    flag("price_filter_on", q.price().filterOn);
    number("site", q.site());
    key("keywords");
    AppendJsonString(out, q.keywords());
    number("page_depth", q.pageDepth());
    flag("bids_greater_chosen", q.bids().greaterChosen);
    flag("bids_less_chosen", q.bids().lessChosen);
    flag("bids_range_chosen", q.bids().rangeChosen);
    flag("price_greater_chosen", q.price().greaterChosen);
    flag("price_less_chosen", q.price().lessChosen);
    flag("price_range_chosen", q.price().rangeChosen);
    flag("days_more_chosen", q.days().greaterChosen);
    flag("days_less_chosen", q.days().lessChosen);
    flag("days_range_chosen", q.days().rangeChosen);
    number("bids_greater_value", q.bids().greaterValue);
    number("bids_less_value", q.bids().lessValue);
    number("bids_from", q.bids().from);
    number("bids_to", q.bids().to);
    number("price_greater_value", q.price().greaterValue);
    number("price_less_value", q.price().lessValue);
    number("price_from", q.price().from);
    number("price_to", q.price().to);
    number("days_more_value", q.days().greaterValue);
    number("days_less_value", q.days().lessValue);
    number("days_from", q.days().from);
    number("days_to", q.days().to);
    flag("ascending", q.ascending());
    flag("sort_by_price", q.sortByPrice());
    flag("sort_by_bids", q.sortByBids());
    flag("sort_by_item_title", q.sortByItemTitle());
    flag("sort_by_date_ended", q.sortByDateEnded());
    out += "\n}\n";
    return out;
}

// The command accepts the QUERY options for the sake of write, so show has to refuse them itself.
// The message names the first option given.
int Show(CommandRun& run, const std::string& path) {
    if (!run.args.Given().empty()) {
        throw UsageError{"query-file show takes no option: '--" + run.args.Given().front().name +
                         "'"};
    }
    QueryFileStatus status;
    const auto query = LoadQueryFile(path, status);
    if (!query) {
        // The error goes to run.err and run.out stays empty, so a reader of the output never gets
        // part of an object.
        run.err << QueryFileErrorText(path, status) << '\n';
        return kExitUnreadable;
    }
    run.out << QueryJson(*query);
    return kExitDone;
}

// An empty query means that the file of --query could not be read. QueryFromOptions has already
// written the reason to run.err, so nothing is added here.
int Write(CommandRun& run, const std::string& file) {
    const auto query = QueryFromOptions(run.args, run.err);
    if (!query) {
        return kExitUnreadable;
    }
    // The completed path serves both the save and the error text, so a message names the file that
    // was really tried.
    const std::string path = WithQueryFileExtension(file);
    const QueryFileStatus status = SaveQueryFile(path, *query);
    if (!status.ok()) {
        run.err << QueryFileErrorText(path, status) << '\n';
        return kExitUnreadable;
    }
    return kExitDone;
}

int QueryFile(CommandRun& run) {
    const auto& positional = run.args.Positional();
    const std::string action = positional.empty() ? std::string() : positional.front();
    // The action is checked before the number of arguments, because the later messages quote it.
    // With no argument at all it is empty, and the ", not ..." part is left out.
    if (action != "write" && action != "show") {
        throw UsageError{"query-file needs write FILE QUERY or show FILE" +
                         (action.empty() ? std::string() : ", not '" + action + "'")};
    }
    if (positional.size() < 2) {
        throw UsageError{"query-file " + action + " needs a FILE"};
    }
    // Index 2 is the first argument too many: for "show a b" the positional list is show, a, b and
    // the message quotes 'b'. The check above has made sure that index 1 exists.
    if (positional.size() > 2) {
        throw UsageError{"query-file " + action + " takes one FILE: '" + positional[2] + "'"};
    }
    return action == "show" ? Show(run, positional[1]) : Write(run, positional[1]);
}

} // namespace

const Command& QueryFileCommand() {
    static const Command command{
        "query-file",
        {
            {"query-file write FILE QUERY",
             "save QUERY as a query file (\".sbqry\" added to a bare name)"},
            {"query-file show FILE", "print a query file as one JSON object"},
        },
        {},
        true,
        QueryFile,
    };
    return command;
}

} // namespace bidmoor::cli
