// probe: the vendor server base URL that answers.

#include "app/cli/command.h"

namespace bidmoor::cli {

namespace {

int Probe(CommandRun& run) {
    if (!run.args.Positional().empty()) {
        throw UsageError{"probe takes no arguments: '" + run.args.Positional().front() + "'"};
    }
    // An empty result ends the command before anything is written to run.out, so whatever the
    // output holds is one base URL on its own line. The exit code carries the failure.
    const auto base = VendorBase(run);
    if (!base) {
        return kExitUnreadable;
    }
    run.out << *base << '\n';
    return kExitDone;
}

} // namespace

const Command& ProbeCommand() {
    static const Command command{
        "probe", {{"probe", "settle the vendor server base URL and print it"}}, {}, false, Probe,
    };
    return command;
}

} // namespace bidmoor::cli
