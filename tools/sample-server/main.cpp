// bidmoor-sample-server: the sample marketplace on one loopback port, until SIGINT or SIGTERM.

#include "ftp_server_process.h"
#include "sample_server.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

namespace {

// Printed to stdout with exit status 0 for --help, and to stderr with status 2 when Parse gives
// up. Parse compares the flags one by one, so a flag added there needs its line here too.
constexpr std::string_view kUsage =
    "usage: bidmoor-sample-server [--port N] [--seed N] [--size N] [--rows N] [--changing-items]\n"
    "                             [--search-rows N] [--latency MS]\n"
    "                             [--settings-out FILE] [--fault HOST/PATH=KIND[:STATUS]]...\n"
    "                             [--ftp] [--ftp-dir DIR] [--ftp-user U] [--ftp-password P]\n"
    "KIND is one of status, reset, stall, noanswer, cut; \"*\" as HOST or PATH matches "
    "anything.\n";

// Holds the defaults for flags that are not given. An empty settingsOut writes no settings file,
// and an empty ftpDir makes main create a temporary directory. The FTP fields have an effect only
// when ftp is set.
struct Arguments {
    bidmoor::sample::SampleOptions options;
    std::string settingsOut;
    bool ftp = false;
    std::string ftpDir;
    std::string ftpUser = "banners";
    std::string ftpPassword = "sample-pass";
};

// Accepts a decimal number only if strtol reads the text to its end and the value lies in lo..hi,
// both included: "80x" stops at "x" and is refused, as is "". A number too big for long is clamped
// by strtol to the end of its range, so the check against hi is what turns it away.
std::optional<long> Number(std::string_view text, long lo, long hi) {
    const std::string digits(text);
    char* end = nullptr;
    const long value = std::strtol(digits.c_str(), &end, 10);
    if (digits.empty() || *end != '\0' || value < lo || value > hi) {
        return std::nullopt;
    }
    return value;
}

// Gives up with nullopt at the first unknown flag, missing value or bad value. A flag given twice
// keeps its last value, except --fault, which adds one more entry each time.
std::optional<Arguments> Parse(int argc, char** argv) {
    Arguments args;
    for (int i = 1; i < argc; ++i) {
        const std::string_view flag = argv[i];
        // The two switches that take no value come before the check for a following argument, so
        // either may be the last word on the command line.
        if (flag == "--ftp") {
            args.ftp = true;
            continue;
        }
        if (flag == "--changing-items") {
            args.options.changingItems = true;
            continue;
        }
        if (i + 1 >= argc) {
            return std::nullopt;
        }
        // Takes the next argument as the value whatever it looks like, and steps over it: "--port
        // --ftp" tries "--ftp" as a port number and fails.
        const std::string_view value = argv[++i];
        if (flag == "--port") {
            const auto n = Number(value, 0, 65535);
            if (!n) {
                return std::nullopt;
            }
            args.options.port = static_cast<int>(*n);
        } else if (flag == "--seed") {
            const auto n = Number(value, 0, 4294967295L);
            if (!n) {
                return std::nullopt;
            }
            args.options.seed = static_cast<unsigned>(*n);
        } else if (flag == "--size") {
            const auto n = Number(value, 1, 100000);
            if (!n) {
                return std::nullopt;
            }
            args.options.size = static_cast<int>(*n);
        } else if (flag == "--rows") {
            const auto n = Number(value, 1, 99999);
            if (!n) {
                return std::nullopt;
            }
            args.options.listingRows = static_cast<int>(*n);
        } else if (flag == "--search-rows") {
            const auto n = Number(value, 1, 99999);
            if (!n) {
                return std::nullopt;
            }
            args.options.searchRows = static_cast<int>(*n);
        } else if (flag == "--latency") {
            const auto n = Number(value, 0, 60000);
            if (!n) {
                return std::nullopt;
            }
            args.options.latencyMs = static_cast<int>(*n);
        } else if (flag == "--settings-out") {
            args.settingsOut = value;
        } else if (flag == "--fault") {
            bidmoor::sample::Fault fault;
            if (!bidmoor::sample::ParseFault(value, fault)) {
                return std::nullopt;
            }
            args.options.faults.push_back(fault);
        } else if (flag == "--ftp-dir") {
            args.ftpDir = value;
        } else if (flag == "--ftp-user") {
            args.ftpUser = value;
        } else if (flag == "--ftp-password") {
            args.ftpPassword = value;
        } else {
            return std::nullopt;
        }
    }
    return args;
}

// Removes the banner directory the program made itself, on every way out.
struct OwnDirectory {
    std::string path;
    ~OwnDirectory() {
        if (!path.empty()) {
            // The error_code overload is used because an exception leaving a destructor would end
            // the program. A failed removal is passed over.
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    }
};

// mkdtemp creates the directory and writes its final name over the X characters, so it needs the
// string's own buffer. An empty result means that the directory could not be made.
std::string MakeTempDirectory() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "bidmoor-banners-XXXXXX").string();
    return mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

} // namespace

int main(int argc, char** argv) {
    // Looks for help before anything is parsed, so it works even next to arguments that Parse
    // would refuse.
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--help" || std::string_view(argv[i]) == "-h") {
            std::cout << kUsage;
            return 0;
        }
    }
    auto args = Parse(argc, argv);
    if (!args) {
        std::cerr << kUsage;
        return 2;
    }

    OwnDirectory ownDirectory; // outlives the FTP server that serves it
    std::optional<bidmoor::sample::FtpServerProcess> ftp;
    std::optional<bidmoor::sample::FtpInfo> ftpInfo;
    if (args->ftp) {
        if (args->ftpDir.empty()) {
            // Only a directory made here is handed to ownDirectory; one named with --ftp-dir is
            // left in place at exit. If creation failed, ftpDir stays empty and the next check
            // ends the program.
            ownDirectory.path = MakeTempDirectory();
            args->ftpDir = ownDirectory.path;
        }
        if (args->ftpDir.empty() || !bidmoor::sample::WriteBannerPictures(args->ftpDir)) {
            std::cerr << "bidmoor-sample-server: cannot write the banner pictures\n";
            return 1;
        }
        ftp.emplace(args->ftpUser, args->ftpPassword, args->ftpDir);
        if (!ftp->Start()) {
            std::cerr << "bidmoor-sample-server: the FTP server did not start\n";
            return 1;
        }
        ftpInfo = bidmoor::sample::FtpInfo{"127.0.0.1:" + std::to_string(ftp->Port()),
                                           args->ftpUser, args->ftpPassword};
        std::cerr << "FTP account " << args->ftpUser << " on " << ftpInfo->host << ", serving "
                  << args->ftpDir << "\n";
    }

    // Blocked from here on, so every server thread inherits the mask and only sigwait below
    // takes the signals. The FTP child is started before, as it would inherit the mask too.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    bidmoor::sample::SampleServer server(args->options);
    if (!server.Start()) {
        std::cerr << "bidmoor-sample-server: cannot listen on port " << args->options.port << "\n";
        return 1;
    }

    if (!args->settingsOut.empty() &&
        !server.WriteSettings(args->settingsOut, ftpInfo ? &*ftpInfo : nullptr)) {
        std::cerr << "bidmoor-sample-server: cannot write " << args->settingsOut << "\n";
        return 1;
    }

    // std::endl flushes the line before the wait below, so a program reading this output through a
    // pipe learns the port at once.
    std::cout << "Sample marketplace on http://127.0.0.1:" << server.Port() << std::endl;

    int signal = 0;
    // Returns for either signal, and which one it was makes no difference. A signal that came in
    // after the mask was set is still pending and ends the wait immediately.
    sigwait(&stopSignals, &signal);

    if (ftp) {
        ftp->Stop();
    }
    server.Stop();
    return 0;
}
