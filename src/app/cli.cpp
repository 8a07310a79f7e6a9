#include "app/cli.h"

#include "app/messages.h"
#include "app/startup.h"
#include "web/page_fetch.h"
#include "web/settings.h"

#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace bidmoor {

namespace {

constexpr const char* kUsage =
    "Usage: bidmoor-cli [--settings FILE] COMMAND [ARGS]\n"
    "\n"
    "Commands:\n"
    "  probe                 settle the vendor server base URL and print it\n"
    "  fetch URL [--lines]   print the page text of URL (--lines: one line each)\n"
    "\n"
    "Options:\n"
    "  --settings FILE       read this settings file\n"
    "  --help                show this help\n"
    "  --version             show the version\n";

// Message boxes become lines on standard error.
class StreamMessages final : public Messages {
public:
    explicit StreamMessages(std::ostream& err) : err_(err) {}
    MessageAnswer Show(const Message& message) override {
        err_ << message.text << '\n';
        return message.buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Ok;
    }

private:
    std::ostream& err_;
};

struct Context {
    Settings settings;
    std::vector<std::string> args;
    std::ostream& out;
    std::ostream& err;
};

int UsageError(std::ostream& err, const std::string& what) {
    err << "bidmoor-cli: " << what << "\n\n" << kUsage;
    return 2;
}

int Probe(Context& c) {
    if (!c.args.empty()) {
        return UsageError(c.err, "probe takes no arguments");
    }
    StreamMessages messages(c.err);
    const auto base = SettleVendorBaseUrl(c.settings.vendor, c.settings.network, messages);
    if (!base) {
        return 1;
    }
    c.out << *base << '\n';
    return 0;
}

int Fetch(Context& c) {
    std::string url;
    bool lines = false;
    for (const auto& arg : c.args) {
        if (arg == "--lines") {
            lines = true;
        } else if (!arg.empty() && arg.front() == '-' && arg.size() > 1) {
            return UsageError(c.err, "unknown option for fetch: " + arg);
        } else if (url.empty()) {
            url = arg;
        } else {
            return UsageError(c.err, "fetch takes one URL");
        }
    }
    if (url.empty()) {
        return UsageError(c.err, "fetch needs a URL");
    }
    Connection connection(c.settings.network);
    FetchOptions options;
    options.readBufferSize = 6000;
    if (lines) {
        options.onLine = [&c](std::string_view line) { c.out << line << '\n'; };
    }
    const FetchResult result = PageFetch(connection, url, options);
    c.out << result.text;
    c.out.flush();
    return 0;
}

} // namespace

int RunCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    const std::map<std::string, std::function<int(Context&)>> commands{
        {"probe", Probe},
        {"fetch", Fetch},
    };
    std::string settingsPath;
    int at = 1;
    for (; at < argc; ++at) {
        const std::string arg = argv[at];
        if (arg == "--help" || arg == "-h") {
            out << kUsage;
            return 0;
        }
        if (arg == "--version") {
            out << "bidmoor-cli " << BIDMOOR_VERSION << '\n';
            return 0;
        }
        if (arg == "--settings") {
            if (at + 1 >= argc) {
                return UsageError(err, "--settings needs a file");
            }
            settingsPath = argv[++at];
            continue;
        }
        if (!arg.empty() && arg.front() == '-') {
            return UsageError(err, "unknown option: " + arg);
        }
        break;
    }
    if (at >= argc) {
        return UsageError(err, "no command given");
    }
    const auto command = commands.find(argv[at]);
    if (command == commands.end()) {
        return UsageError(err, std::string("unknown command: ") + argv[at]);
    }
    if (settingsPath.empty()) {
        settingsPath = FindSettingsFile().value_or("");
    } else if (!std::filesystem::exists(settingsPath)) {
        return UsageError(err, "no such settings file: " + settingsPath);
    }
    Context context{settingsPath.empty() ? Settings::Defaults() : Settings::Load(settingsPath),
                    std::vector<std::string>(argv + at + 1, argv + argc), out, err};
    return command->second(context);
}

} // namespace bidmoor
