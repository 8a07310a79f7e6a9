// auctions: today's auctions per category.

#include "app/cli/command.h"
#include "app/cli/list_format.h"
#include "app/cli/query_options.h"

#include "app/headless_services.h"
#include "app/load_controller.h"
#include "base/kept_until_exit.h"
#include "keywords/auctions_counter.h"

#include <memory>
#include <vector>

namespace bidmoor::cli {

namespace {

// Views of the list's rows, which are kept until the process ends: freeing tens of thousands of
// rows one by one would only keep the user waiting.
std::vector<AuctionExportRow> AuctionRowsForExport(const AuctionsListData& list) {
    // This local copy of the shared pointer keeps one set of rows in use for the whole function,
    // so the size reserved and the rows walked belong together.
    const SharedAuctionRows shown = list.Rows();
    KeepUntilExit(std::make_shared<SharedAuctionRows>(shown));
    std::vector<AuctionExportRow> rows;
    rows.reserve(shown->size());
    for (const AuctionRow& row : *shown) {
        rows.push_back({row.count, row.name, row.record.address, row.percentage});
    }
    return rows;
}

int Auctions(CommandRun& run) {
    // The site and the format are read before settings() is first called, so a usage error is
    // reported without loading a settings file.
    const SiteId site = SiteFromArgumentOrOption(run.args, "auctions");
    run.format = FormatFromOptions(run.args);

    // The address comes straight from the settings; unlike the keywords command, this one does not
    // go through VendorBase first.
    HeadlessServices services(run.settings(), run.settings().vendor.webSite);
    HeadlessLoadViews views;
    LoadController loads(services, views);
    // A load that stopped returns here, before this command prints a list or creates an export
    // file.
    if (!loads.RunAuctionsCounter(site)) {
        return kExitStopped;
    }
    const auto rows = AuctionRowsForExport(services.AuctionsList(site));
    int result = kExitDone;
    if (const auto file = run.args.Value("export")) {
        result = ReportExport(run, ExportAuctions(*file, site, rows));
    } else {
        // The text form needs no table.
        PrintList(run, run.format == ListFormat::Text ? ListTable{} : AuctionsTable(rows),
                  [&] { return RenderAuctions(ExportForm::Text, site, rows); });
    }
    // The total goes to err so that out holds just the list and can be piped. It is printed after
    // a failed export too, and the status still tells of the failure.
    run.err << "Total Items : " << services.Protocol().TotalText(site) << '\n';
    return result;
}

} // namespace

const Command& AuctionsCommand() {
    // Built on the first call and kept until exit, so the returned reference stays valid for a
    // CommandRun that holds it.
    static const Command command{
        "auctions",
        {{"auctions usa|uk [--export FILE]",
          "today's auctions per category; the total on standard error"}},
        {
            SiteOption("the site, as the argument usa|uk names it"),
            ExportOption("write the list to FILE instead, by its extension: HTML (.html, .htm), "
                         "text (.txt) or CSV (.csv)"),
            FormatOption(),
        },
        false,
        Auctions,
    };
    return command;
}

} // namespace bidmoor::cli
