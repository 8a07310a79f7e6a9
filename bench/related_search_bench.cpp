// A related keywords search of 500 result pages from the in-process sample marketplace, every
// answer 20 ms late: the wall time from the search button to the word report (probe page, every
// result page, parsing, the titles list and the statistics), beside curl -Z fetching the same
// 500 pages 300 at a time.
//
// Own flags (taken out before Google Benchmark sees the rest):
//   --bidmoor_pages=N       result pages of the search (default 500)
//   --bidmoor_latency=MS    milliseconds before each answer (default 20)

#include "research/related_keywords_search.h"
#include "sample_server.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

int gPages = 500;
int gLatency = 20;

struct Environment {
    bidmoor::sample::SampleServer server;
    bidmoor::Settings settings;
    std::string work;

    explicit Environment(bidmoor::sample::SampleOptions options) : server(std::move(options)) {
        if (!server.Start()) {
            std::fprintf(stderr, "The sample marketplace did not start\n");
            std::exit(1);
        }
        char pattern[] = "/tmp/bidmoor-related-bench-XXXXXX";
        if (::mkdtemp(pattern) == nullptr) {
            std::exit(1);
        }
        work = pattern;
        server.WriteSettings(work + "/sample.ini");
        settings = bidmoor::Settings::Load(work + "/sample.ini");
    }
    ~Environment() {
        std::error_code ignored;
        std::filesystem::remove_all(work, ignored);
    }
    std::string Keyword() const { return "lamp" + std::to_string(gPages); }
    bidmoor::CMarketplaceSite Site() const {
        return bidmoor::CMarketplaceSite(bidmoor::SiteId::USA, settings.usa);
    }
};

Environment* gEnv = nullptr;

// The search with `[network] max_parallel` = range(0).
void BM_RelatedSearch(benchmark::State& state) {
    bidmoor::NetworkSettings network = gEnv->settings.network;
    network.maxParallel = state.range(0);
    double rows = 0;
    double words = 0;
    for (auto _ : state) {
        bidmoor::RelatedKeywordsSearch search(network);
        search.SetProbeCopyFile(gEnv->work + "/table.txt");
        const auto start = Clock::now();
        search.Start(gEnv->Keyword(), gEnv->Site());
        search.WaitUntilDone();
        const auto end = Clock::now();
        if (search.PagesFinished() != gPages || search.TakeReport().entries.empty()) {
            state.SkipWithError("the search did not read every page");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        rows = static_cast<double>(search.Titles().RowCount());
        words = static_cast<double>(search.TotalWords());
    }
    state.counters["pages"] = gPages;
    state.counters["rows"] = rows;
    state.counters["words"] = words;
}

// curl -Z over the same pages (the probe page is page 0), range(0) transfers at a time.
void BM_CurlParallel(benchmark::State& state) {
    const std::string config = gEnv->work + "/pages.curl";
    {
        const bidmoor::CMarketplaceSite site = gEnv->Site();
        std::ofstream out(config);
        out << "url = \"" << bidmoor::RelatedProbeUrl(site, gEnv->Keyword())
            << "\"\noutput = \"/dev/null\"\n";
        for (int page = 1; page < gPages; ++page) {
            out << "url = \"" << bidmoor::RelatedPageUrl(site, gEnv->Keyword(), page)
                << "\"\noutput = \"/dev/null\"\n";
        }
    }
    const std::string parallel = std::to_string(state.range(0));
    for (auto _ : state) {
        const auto start = Clock::now();
        const pid_t child = ::fork();
        if (child == 0) {
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
            ::execl("/usr/bin/curl", "curl", "-Z", "--parallel-max", parallel.c_str(), "-s",
                    "--noproxy", "*", "-K", config.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        const auto end = Clock::now();
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("curl failed");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    state.counters["pages"] = gPages;
}

bool TakeFlag(std::string_view arg, std::string_view name, int& value) {
    if (arg.substr(0, name.size()) != name) {
        return false;
    }
    value = std::atoi(std::string(arg.substr(name.size())).c_str());
    return true;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (i > 0 && (TakeFlag(arg, "--bidmoor_pages=", gPages) ||
                      TakeFlag(arg, "--bidmoor_latency=", gLatency))) {
            continue;
        }
        rest.push_back(argv[i]);
    }
    int restCount = static_cast<int>(rest.size());
    rest.push_back(nullptr);
    benchmark::Initialize(&restCount, rest.data());
    if (benchmark::ReportUnrecognizedArguments(restCount, rest.data())) {
        return 1;
    }
    bidmoor::sample::SampleOptions options;
    options.latencyMs = gLatency;
    Environment environment(options);
    gEnv = &environment;
    // The default max_parallel, and enough for every page at once.
    benchmark::RegisterBenchmark("BM_RelatedSearch", BM_RelatedSearch)
        ->ArgName("max_parallel")
        ->Arg(bidmoor::NetworkSettings{}.maxParallel)
        ->Arg(512)
        ->Iterations(1)
        ->Repetitions(5)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_CurlParallel", BM_CurlParallel)
        ->ArgName("parallel")
        ->Arg(300)
        ->Iterations(1)
        ->Repetitions(5)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    gEnv = nullptr;
    return 0;
}
