#pragma once
// What the benchmarks that run bidmoor-cli against the in-process sample marketplace share.

#include "sample_server.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <utility>

namespace bidmoor::bench {

// The sample marketplace started, a work directory of its own (removed at the end) and in it
// settings for the server at `parallel` transfers overall and per host.
struct SampleEnvironment {
    sample::SampleServer server;
    std::string work;
    std::string settings;

    // The work directory is /tmp/bidmoor-NAME-XXXXXX.
    SampleEnvironment(sample::SampleOptions options, const std::string& name, long parallel)
        : server(std::move(options)) {
        if (!server.Start()) {
            std::fprintf(stderr, "The sample marketplace did not start\n");
            std::exit(1);
        }
        std::string pattern = "/tmp/bidmoor-" + name + "-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::exit(1);
        }
        work = pattern;
        settings = work + "/sample.ini";
        std::string ini = server.SettingsIni();
        const std::string network = "[network]\n";
        ini.insert(ini.find(network) + network.size(),
                   "max_parallel=" + std::to_string(parallel) +
                       "\nmax_per_host=" + std::to_string(parallel) + "\n");
        std::ofstream(settings) << ini;
    }
    ~SampleEnvironment() {
        std::error_code ignored;
        std::filesystem::remove_all(work, ignored);
    }
    SampleEnvironment(const SampleEnvironment&) = delete;
    SampleEnvironment& operator=(const SampleEnvironment&) = delete;
};

} // namespace bidmoor::bench
