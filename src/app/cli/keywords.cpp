// keywords: a site's Top 200 Keywords list, one category's keywords, or the category tree.

#include "app/cli/command.h"
#include "app/cli/list_format.h"
#include "app/cli/query_options.h"
#include "app/cli/trees.h"

#include "app/headless_services.h"
#include "app/load_controller.h"
#include "keywords/top_keywords_export.h"
#include "pages/keyword_tree.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace bidmoor::cli {

namespace {

// A category's keywords as its list shows them, with each one's search address.
constexpr std::array<std::string_view, 2> kCategoryKeywordHeadings{"Keywords", "Address"};

// An item by its names joined with "/"; names may hold "/" themselves, so every split is tried.
TreeItem FindByPath(const CategoryTreeData& tree, TreeItem parent, std::string_view path) {
    // kNoItem as the parent stands for the root, so the first call searches the top-level items
    // and each recursive call the children of the item matched so far.
    const auto& items = parent == kNoItem ? tree.TopLevelItems() : tree.Children(parent);
    for (const TreeItem item : items) {
        const std::string& name = tree.Text(item);
        // An exact match wins before any split at this item. An empty path matches only an item
        // whose name is empty, and otherwise ends in kNoItem.
        if (path == name) {
            return item;
        }
        // The length test comes first because it keeps path[name.size()] in range. The '/' test
        // keeps "Art" from matching the start of "Artists/Prints".
        if (path.size() > name.size() && path.substr(0, name.size()) == name &&
            path[name.size()] == '/') {
            const TreeItem found = FindByPath(tree, item, path.substr(name.size() + 1));
            // A dead end below this item must not end the search. With siblings "Music" and
            // "Music/CDs", the path "Music/CDs/Rock" first looks for "CDs/Rock" under "Music".
            // When that finds nothing, the loop goes on to "Music/CDs" and looks for "Rock" there.
            if (found != kNoItem) {
                return found;
            }
        }
    }
    return kNoItem;
}

int PrintCategory(CommandRun& run, const CategoryTreeData& tree, const std::string& path) {
    const TreeItem item = FindByPath(tree, kNoItem, path);
    if (item == kNoItem) {
        run.err << "bidmoor-cli: no category " << path << '\n';
        return kExitNotWritten;
    }
    // The list can be null for an item that was found. That is no error: the table keeps its
    // headings without rows, the text is empty, and the run still ends with kExitDone.
    const KeywordRecordList* list = KeywordsOf(tree, item);
    ListTable table{kCategoryKeywordHeadings, {}};
    if (list != nullptr) {
        for (const KeywordRecord* record : *list) {
            table.AddRow({record->keyword(), ShownAddress(record->searchAddress())});
        }
    }
    // The two forms differ: the table has two columns with the address passed through
    // ShownAddress, while the text has three tab-separated fields with the search and category
    // addresses as the record gives them.
    PrintList(run, table, [&] {
        std::string text;
        if (list != nullptr) {
            for (const KeywordRecord* record : *list) {
                ((text += record->keyword()) += '\t') += record->searchAddress();
                ((text += '\t') += record->categoryAddress()) += '\n';
            }
        }
        return text;
    });
    return kExitDone;
}

int Keywords(CommandRun& run) {
    const Arguments& args = run.args;
    // All usage checks stand ahead of VendorBase and the first run.settings(), so a wrong command
    // line throws before any probe or load is started.
    const SiteId site = SiteFromArgumentOrOption(args, "keywords");
    RefuseTogether(args, "export", "category", "they are two lists");
    RefuseTogether(args, "export", "tree", "the tree is not exported");
    RefuseTogether(args, "category", "tree", "they are two lists");
    RefuseTogether(args, "format", "tree", "--tree prints a tree, --format goes with a list");
    // This also refuses --format beside --export, so the export branch below can ignore
    // run.format.
    run.format = FormatFromOptions(args);

    const auto base = VendorBase(run);
    if (!base) {
        return kExitUnreadable;
    }
    // The trees outlive the services, which end the load's tasks.
    HeadlessLoadViews views;
    HeadlessServices services(run.settings(), *base);
    LoadController loads(services, views);
    if (!loads.RunKeywordLoader(site)) {
        return kExitStopped;
    }
    // The tree belongs to views. It is complete only after RunKeywordLoader has returned true, and
    // the reference must not outlive this function.
    const CategoryTreeData& tree = views.KeywordTree(site);

    // The order of these branches decides nothing, since each pair of --tree, --category and
    // --export was refused above. Without any of them the Top 200 list is printed.
    if (args.Has("tree")) {
        PrintTree(run.out, tree, true, false);
        return kExitDone;
    }
    if (const auto path = args.Value("category")) {
        return PrintCategory(run, tree, *path);
    }
    if (const auto file = args.Value("export")) {
        return ReportExport(run, ExportTopKeywords(tree, *file));
    }
    // Built once for both forms: the table is made from these rows, and the lambda reads them by
    // reference while PrintList runs.
    const std::vector<TopKeywordExportRow> rows = TopKeywordRows(tree);
    PrintList(run, TopKeywordsTable(rows),
              [&] { return RenderTopKeywords(ExportForm::Text, rows); });
    return kExitDone;
}

} // namespace

// The command is built on the first call and lives until the program ends, so the reference handed
// out stays valid. It takes no QUERY options, which is why --site is listed among its own.
const Command& KeywordsCommand() {
    static const Command command{
        "keywords",
        {{"keywords usa|uk [--export FILE | --category NAME/SUB/... | --tree]",
          "the site's Top 200 Keywords list (text layout, or FILE by its extension: .html, .htm, "
          ".txt, .csv), one category's keywords, or the category tree"}},
        {
            SiteOption("the site, as the argument usa|uk names it"),
            ExportOption("write the Top 200 Keywords list to FILE instead, by its extension: "
                         "HTML (.html, .htm), text (.txt) or CSV (.csv)"),
            {"category", "NAME/SUB/...",
             "print one category's keywords: keyword, search, category"},
            {"tree", {}, "print the category tree with each item's keyword count"},
            FormatOption(),
        },
        false,
        Keywords,
    };
    return command;
}

} // namespace bidmoor::cli
