// auctions: today's auctions per category.

#include "app/cli/command.h"
#include "app/cli/list_format.h"
#include "app/cli/query_options.h"

#include "app/headless_services.h"
#include "app/load_controller.h"
#include "keywords/auctions_counter.h"

#include <vector>

namespace bidmoor::cli {

namespace {

// Views of the rows, valid while `shown` is held.
std::vector<AuctionExportRow> AuctionRowsForExport(const SharedAuctionRows& shown) {
    std::vector<AuctionExportRow> rows;
    rows.reserve(shown->size());
    for (const AuctionRow& row : *shown) {
        rows.push_back({row.count, row.name, row.record.address, row.percentage});
    }
    return rows;
}

// Loads first and prints afterwards: when the counter run returns false, the command leaves with
// kExitStopped and neither prints nor exports a partial list.
int Auctions(CommandRun& run) {
    const SiteId site = SiteFromArgumentOrOption(run.args, "auctions");
    run.format = FormatFromOptions(run.args);

    // The views outlive the services, which end the load's tasks.
    HeadlessLoadViews views;
    // The first call of run.settings() reads the settings and sets the transfer limits, so both
    // are in force before the load begins.
    HeadlessServices services(run.settings(), run.settings().vendor.webSite);
    LoadController loads(services, views);
    if (!loads.RunAuctionsCounter(site)) {
        return kExitStopped;
    }
    // Has to stay in scope until the list is written or printed, since `rows` holds views into it.
    const SharedAuctionRows shown = services.AuctionsList(site).Rows();
    const auto rows = AuctionRowsForExport(shown);
    int result = kExitDone;
    // With --export the list goes to the file and not to standard output. A failed export changes
    // the exit code but does not skip the total below.
    if (const auto file = run.args.Value("export")) {
        result = ReportExport(run, ExportAuctions(*file, site, rows));
    } else {
        // The text form needs no table.
        PrintList(run, run.format == ListFormat::Text ? ListTable{} : AuctionsTable(rows),
                  [&] { return RenderAuctions(ExportForm::Text, site, rows); });
    }
    // Kept off standard output, so that a redirected list holds nothing but the list.
    run.err << "Total Items : " << services.Protocol().TotalText(site) << '\n';
    return result;
}

} // namespace

// Static because Commands() stores its address for the whole run.
const Command& AuctionsCommand() {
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
