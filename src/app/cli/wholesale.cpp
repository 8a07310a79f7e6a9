// wholesale: the wholesale directory with its suppliers.

#include "app/cli/command.h"
#include "app/cli/trees.h"

#include "app/headless_services.h"
#include "app/load_controller.h"
#include "wholesale/wholesale_load.h"

namespace bidmoor::cli {

namespace {

// Refuses arguments before it looks up the vendor's base address, and gives each way of failing
// its own exit status.
int Wholesale(CommandRun& run) {
    if (!run.args.Positional().empty()) {
        throw UsageError{"wholesale takes no arguments: '" + run.args.Positional().front() + "'"};
    }
    const auto base = VendorBase(run);
    if (!base) {
        return kExitUnreadable;
    }
    // The trees outlive the services, which end the load's tasks.
    HeadlessLoadViews views;
    HeadlessServices services(run.settings(), *base);
    // Declared last and so destroyed first, while the services and views it was given still exist.
    LoadController loads(services, views);
    // Returning here keeps a stopped load from printing a partial directory.
    if (!loads.RunWholesaleLoader()) {
        return kExitStopped;
    }
    // No keyword counts, but the suppliers with their addresses under each item.
    PrintTree(run.out, views.WholesaleTree(), false, true);
    return kExitDone;
}

} // namespace

const Command& WholesaleCommand() {
    static const Command command{
        "wholesale", {{"wholesale", "the wholesale directory with its suppliers"}}, {}, false,
        Wholesale,
    };
    return command;
}

} // namespace bidmoor::cli
