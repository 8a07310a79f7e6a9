/*
 * Turns the command line's site and QUERY options into values the commands can use, and throws
 * UsageError for those that are wrong. QueryFromOptions is the main path: it refuses clashing
 * criteria, lays the options over a default record, and with --query loads the file and lays the
 * same options over that record instead. ApplyQueryOptions does the laying over in both cases,
 * finding the bids, price and days criteria through one table and the other options by name. The
 * site functions also serve commands that take a site without a query. Nothing here changes shared
 * state; the tables are constant.
 */
#include "app/cli/query_options.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace bidmoor::cli {

namespace {

// A criterion option: its group and mode.
struct CriterionOption {
    // The name without its leading dashes, as GivenOption::name holds it; messages put the dashes
    // back.
    std::string_view name;
    enum class Group { Bids, Price, Days } group;
    enum class Mode { Greater, Less, Range } mode;
};

using Group = CriterionOption::Group;
using Mode = CriterionOption::Mode;

// Each name must also stand in kQueryOptions, which declares the option and how many values it
// takes. This table only says which group and mode of the record the option sets.
constexpr std::array<CriterionOption, 9> kCriteria{{
    {"bids-gt", Group::Bids, Mode::Greater},
    {"bids-lt", Group::Bids, Mode::Less},
    {"bids-range", Group::Bids, Mode::Range},
    {"price-gt", Group::Price, Mode::Greater},
    {"price-lt", Group::Price, Mode::Less},
    {"price-range", Group::Price, Mode::Range},
    {"days-gt", Group::Days, Mode::Greater},
    {"days-lt", Group::Days, Mode::Less},
    {"days-range", Group::Days, Mode::Range},
}};

// Described by kQueryHelp, not one by one.
const std::vector<CliOption> kQueryOptions{
    {"query", "FILE", {}},
    {"site", "usa|uk", {}},
    {"category", "NAME", {}},
    {"keywords", "TEXT", {}},
    {"depth", "N", {}},
    {"bids-gt", "V", {}},
    {"bids-lt", "V", {}},
    {"bids-range", "A B", {}, 2},
    {"price-gt", "V", {}},
    {"price-lt", "V", {}},
    {"price-range", "A B", {}, 2},
    {"days-gt", "V", {}},
    {"days-lt", "V", {}},
    {"days-range", "A B", {}, 2},
    {"sort", "date|title|price|bids", {}},
    {"descending", {}, {}},
    {"typo-hunter", {}, {}},
};

// This text is kept by hand beside kQueryOptions and DefaultQuery, so a new option or a changed
// default has to be entered here too.
constexpr std::string_view kQueryHelp =
    "QUERY (the other options override the file of --query):\n"
    "  --query FILE          start from a saved query file\n"
    "  --site usa|uk         the site (default usa)\n"
    "  --category NAME       a category of the site; repeatable, in order\n"
    "  --keywords TEXT       titles holding any word of TEXT (\",\" separates phrases)\n"
    "  --depth N             pages read behind each listing address (default 1)\n"
    "  --bids-gt V | --bids-lt V | --bids-range A B\n"
    "  --price-gt V | --price-lt V | --price-range A B    (whole currency units)\n"
    "  --days-gt V | --days-lt V | --days-range A B       (whole days left)\n"
    "                        at most one of each group; none keeps every item;\n"
    "                        a range after \"=\" is A,B (--bids-range=2,9)\n"
    "  --sort date|title|price|bids\n"
    "                        the order of the finished list (default date)\n"
    "  --descending          highest first\n"
    "  --typo-hunter         the query file's \"Typo Hunter ?\" mark\n";

// The query the command line starts from without --query: the query dialog's site, page depth
// and order, with no criterion.
QueryFileRecord DefaultQuery() {
    QueryFileRecord query;
    query.SetSite(QueryFileRecord::kSiteUSA);
    query.SetPageDepth(1);
    query.SetSortByDateEnded(true);
    return query;
}

// The key is checked before any setter runs, so a wrong one leaves the record as it was. The four
// comparisons then turn one mark on and the other three off, which also clears the order a loaded
// file had.
void SetSortKey(QueryFileRecord& query, const std::string& key) {
    if (key != "date" && key != "title" && key != "price" && key != "bids") {
        throw UsageError{"--sort: '" + key + "' is not date, title, price or bids"};
    }
    query.SetSortByDateEnded(key == "date");
    query.SetSortByItemTitle(key == "title");
    query.SetSortByPrice(key == "price");
    query.SetSortByBids(key == "bids");
}

// A criterion replaces whatever its group held before.
void SetCriterion(QueryFileRecord& query, const CriterionOption& option, const std::string& value) {
    // The second number counts only for a range; in the other modes -1 merely fills it and is not
    // passed on.
    std::int32_t a = 0;
    std::int32_t b = -1;
    if (option.mode == Mode::Range) {
        // A range reaches this point as one text with exactly one comma. "2,9" has its comma at
        // index 1, which gives a = 2 and b = 9; "2" and "2,9,4" are both refused.
        const auto comma = value.find(',');
        if (comma == std::string::npos || value.find(',', comma + 1) != std::string::npos) {
            throw UsageError{"--" + std::string(option.name) + ": needs two values, A B"};
        }
        a = WholeNumber(option.name, std::string_view(value).substr(0, comma));
        b = WholeNumber(option.name, std::string_view(value).substr(comma + 1));
    } else {
        a = WholeNumber(option.name, value);
    }
    // The numbers are read before the group is cleared, so a value that WholeNumber refuses by
    // throwing leaves the old criterion in place. Clearing comes before setting, so no mark of
    // another mode stays behind.
    switch (option.group) {
    case Group::Bids:
        query.ClearBids();
        option.mode == Mode::Greater ? query.SetBidsGreater(a)
        : option.mode == Mode::Less  ? query.SetBidsLess(a)
                                     : query.SetBidsRange(a, b);
        break;
    case Group::Price:
        query.ClearPrice();
        option.mode == Mode::Greater ? query.SetPriceGreater(a)
        : option.mode == Mode::Less  ? query.SetPriceLess(a)
                                     : query.SetPriceRange(a, b);
        break;
    case Group::Days:
        query.ClearDays();
        option.mode == Mode::Greater ? query.SetDaysMore(a)
        : option.mode == Mode::Less  ? query.SetDaysLess(a)
                                     : query.SetDaysRange(a, b);
        break;
    }
}

// Two different criteria of one group cannot both hold.
void RefuseTwoCriteriaOfAGroup(const Arguments& args) {
    // The inner loop starts after i, so each pair is looked at once and no option is paired with
    // itself. Three options in a group make three pairs, nine calls over the three groups.
    for (std::size_t i = 0; i < kCriteria.size(); ++i) {
        for (std::size_t j = i + 1; j < kCriteria.size(); ++j) {
            if (kCriteria[i].group == kCriteria[j].group) {
                RefuseTogether(args, kCriteria[i].name, kCriteria[j].name,
                               "a query holds one criterion of each group");
            }
        }
    }
}

// The query options over `query`, in the order given.
void ApplyQueryOptions(QueryFileRecord& query, const Arguments& args) {
    // Local to one call, so when QueryFromOptions applies the options a second time, the first
    // --category again replaces the list, this time the file's.
    bool categoriesGiven = false;
    // Options are taken in the order given, so of a repeated single-valued option the last one
    // holds. A name with no branch below, such as "query", is passed over; QueryFromOptions reads
    // that one itself.
    for (const GivenOption& option : args.Given()) {
        const std::string& name = option.name;
        const std::string& value = option.value;
        const auto criterion =
            std::find_if(kCriteria.begin(), kCriteria.end(),
                         [&](const CriterionOption& c) { return c.name == name; });
        if (criterion != kCriteria.end()) {
            SetCriterion(query, *criterion, value);
        } else if (name == "site") {
            query.SetSite(SiteNamed("--site", value) == SiteId::USA ? QueryFileRecord::kSiteUSA
                                                                    : QueryFileRecord::kSiteUK);
        } else if (name == "category") {
            if (value.empty()) {
                throw UsageError{"--category: needs a name"};
            }
            // The first --category replaces the file's list; the later ones add to it.
            if (!categoriesGiven) {
                query.SetCategories({});
                categoriesGiven = true;
            }
            // With A and B in the file, "--category C --category D" ends as C, D: C arrives after
            // the list was emptied, and D is added to it.
            query.AddCategory(value);
        } else if (name == "keywords") {
            query.SetKeywords(value);
        } else if (name == "depth") {
            query.SetPageDepth(WholeNumber(name, value));
        } else if (name == "sort") {
            SetSortKey(query, value);
        } else if (name == "descending") {
            // This option and --typo-hunter only switch one way. Without them the record keeps
            // what the file or the defaults gave it.
            query.SetAscending(false);
        } else if (name == "typo-hunter") {
            query.SetTypoHunter(true);
        }
    }
}

} // namespace

CliOption SiteOption(std::string_view help) {
    return {"site", "usa|uk", help};
}

// The match is exact and in lower case, so "USA" is refused. `what` opens the message, which lets
// one function serve both an option and a command's argument.
SiteId SiteNamed(std::string_view what, std::string_view name) {
    if (name == "usa") {
        return SiteId::USA;
    }
    if (name == "uk") {
        return SiteId::UK;
    }
    throw UsageError{std::string(what) + ": '" + std::string(name) + "' is not usa or uk"};
}

std::optional<SiteId> SiteFromOptions(const Arguments& args) {
    const auto name = args.Value("site");
    return name ? std::optional<SiteId>(SiteNamed("--site", *name)) : std::nullopt;
}

SiteId SiteFromArgumentOrOption(const Arguments& args, std::string_view command) {
    const auto& positional = args.Positional();
    if (positional.size() > 1) {
        throw UsageError{std::string(command) + " takes one site: '" + positional[1] + "'"};
    }
    // Read before the argument is looked at, so a wrong --site is refused even when the argument
    // alone would be enough.
    const auto option = SiteFromOptions(args);
    if (positional.empty()) {
        if (!option) {
            throw UsageError{std::string(command) + " needs the site: usa or uk"};
        }
        return *option;
    }
    const SiteId site = SiteNamed(command, positional.front());
    // Giving the site twice is allowed as long as both agree: "usa --site usa" passes, "usa --site
    // uk" does not. The option is known to have a value here, so Value("site") can be dereferenced
    // for the message.
    if (option && *option != site) {
        throw UsageError{"the site '" + positional.front() + "' and --site '" +
                         *args.Value("site") + "' disagree"};
    }
    return site;
}

std::span<const CliOption> QueryOptions() {
    // The span points into a constant vector of this file, so it stays usable for as long as the
    // program runs.
    return kQueryOptions;
}

std::string_view QueryHelp() {
    return kQueryHelp;
}

std::optional<QueryFileRecord> QueryFromOptions(const Arguments& args, std::ostream& err) {
    // This comes first because each criterion replaces the one of its group: applied in turn, two
    // of them would leave only the later one, without a word.
    RefuseTwoCriteriaOfAGroup(args);
    // This record has two uses. Without --query it is the result; with --query it is only the
    // place where the options are tried out, and it is then dropped in favour of the loaded one.
    QueryFileRecord query = DefaultQuery();
    // Every value is checked before the file is read.
    ApplyQueryOptions(query, args);
    const auto file = args.Value("query");
    if (!file) {
        return query;
    }
    QueryFileStatus status;
    auto loaded = LoadQueryFile(*file, status);
    if (!loaded) {
        err << QueryFileErrorText(*file, status) << '\n';
        return std::nullopt;
    }
    // The same options go over the file's record, so whatever was not given on the command line
    // keeps the file's value rather than the default. They passed the checks above already.
    ApplyQueryOptions(*loaded, args);
    return loaded;
}

// Only the CannotOpen message lacks the file name, so the program name and path are put before it;
// other messages are passed on unchanged.
std::string QueryFileErrorText(const std::string& path, const QueryFileStatus& status) {
    return status.kind == QueryFileStatus::Kind::CannotOpen
               ? "bidmoor-cli: " + path + ": " + status.message
               : status.message;
}

} // namespace bidmoor::cli
