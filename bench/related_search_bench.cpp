// A related keywords search of 500 and of 2,000 result pages from the in-process sample
// marketplace, every answer 20 ms late: `bidmoor-cli related KEYWORD` as a whole process (probe
// page, every result page, parsing, the titles list and the word statistics; max_parallel and
// max_per_host 64) beside curl -Z --parallel-immediate --parallel-max 64 in the same two rounds
// (the probe page, then the rest). The two take turns, pair by pair, the first of each pair
// alternating, so that a busy moment hits both; the figures are the medians of the pairs. One
// more search of each size, untimed, counts the program's threads (/proc/PID/task) as it runs.
//
// Own flags (taken out before Google Benchmark sees the rest):
//   --bidmoor_latency=MS    milliseconds before each answer (default 20)
//   --bidmoor_pairs=N       runs of each side (default 11)

#include "bench_support.h"
#include "marketplace/marketplace_site.h"
#include "marketplace/settings.h"
#include "research/related_search.h"
#include "sample_server.h"

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr long kParallel = 64;

int gLatency = 20;
int gPairs = 11;

struct Environment {
    bidmoor::sample::SampleServer server;
    std::string work;
    std::string settings;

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
        settings = work + "/sample.ini";
        std::string ini = server.SettingsIni();
        const std::string network = "[network]\n";
        ini.insert(ini.find(network) + network.size(),
                   "max_parallel=" + std::to_string(kParallel) +
                       "\nmax_per_host=" + std::to_string(kParallel) + "\n");
        std::ofstream(settings) << ini;
    }
    ~Environment() {
        std::error_code ignored;
        std::filesystem::remove_all(work, ignored);
    }
};

Environment* gEnv = nullptr;

// One search's keyword and the two curl rounds over its pages.
struct Search {
    std::string keyword;
    std::string probeConfig;
    std::string restConfig;
};

Search MakeSearch(int pages) {
    Search search;
    search.keyword = "lamp" + std::to_string(pages);
    const bidmoor::MarketplaceSite site(bidmoor::SiteId::USA,
                                        bidmoor::Settings::Load(gEnv->settings).usa);
    const std::vector<std::string> probe{bidmoor::RelatedProbeUrl(site, search.keyword)};
    std::vector<std::string> rest;
    for (int page = 1; page < pages; ++page) {
        rest.push_back(bidmoor::RelatedPageUrl(site, search.keyword, page));
    }
    search.probeConfig = gEnv->work + "/" + search.keyword + "-probe.curl";
    search.restConfig = gEnv->work + "/" + search.keyword + "-rest.curl";
    bidmoor::bench::WriteCurlConfig(search.probeConfig, probe);
    bidmoor::bench::WriteCurlConfig(search.restConfig, rest);
    return search;
}

// Starts `argv` in the work directory, its standard output to `out`, its errors dropped.
pid_t Spawn(std::vector<std::string> args, const std::string& out) {
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        if (::chdir(gEnv->work.c_str()) != 0) {
            ::_exit(126);
        }
        const int file = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(file, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    return child;
}

bool Succeeded(pid_t child) {
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The wall time of one whole process; none when it failed.
std::optional<double> TimeProcess(std::vector<std::string> args, const std::string& out) {
    const auto start = Clock::now();
    const pid_t child = Spawn(std::move(args), out);
    if (!Succeeded(child)) {
        return std::nullopt;
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::vector<std::string> RelatedArgs(const Search& search) {
    return {BIDMOOR_CLI, "--settings", gEnv->settings, "related", search.keyword};
}

// The search's rows: the lines after the title and the headings.
long RowsWritten(const std::string& out) {
    std::ifstream in(out);
    std::string line;
    long lines = 0;
    while (std::getline(in, line)) {
        ++lines;
    }
    return lines - 4;
}

// curl's two rounds: the probe page alone, then every other page at once.
std::optional<double> TimeCurl(const Search& search) {
    const std::string most = std::to_string(kParallel);
    const auto round = [&](const std::string& config) {
        return TimeProcess({"/usr/bin/curl", "-Z", "--parallel-immediate", "--parallel-max", most,
                            "-s", "--noproxy", "*", "-K", config},
                           "/dev/null");
    };
    const std::optional<double> probe = round(search.probeConfig);
    const std::optional<double> rest = probe ? round(search.restConfig) : std::nullopt;
    if (!rest) {
        return std::nullopt;
    }
    return *probe + *rest;
}

// The most threads the search's process had at once, counted every millisecond.
std::optional<long> PeakThreads(const Search& search, const std::string& out) {
    const pid_t child = Spawn(RelatedArgs(search), out);
    const std::string tasks = "/proc/" + std::to_string(child) + "/task";
    long peak = 0;
    for (;;) {
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child) {
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
                return std::nullopt;
            }
            return peak;
        }
        if (DIR* dir = ::opendir(tasks.c_str())) {
            long threads = 0;
            while (const dirent* entry = ::readdir(dir)) {
                threads += entry->d_name[0] != '.' ? 1 : 0;
            }
            ::closedir(dir);
            peak = std::max(peak, threads);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// range(0) result pages.
void BM_RelatedBesideCurl(benchmark::State& state) {
    const int pages = static_cast<int>(state.range(0));
    const Search search = MakeSearch(pages);
    const std::string out = gEnv->work + "/rows.txt";
    // Once each first: the server makes its pages on first use.
    if (!TimeProcess(RelatedArgs(search), out) || RowsWritten(out) <= 0 || !TimeCurl(search)) {
        state.SkipWithError("the warm-up failed");
        return;
    }
    const long rows = RowsWritten(out);
    for (auto _ : state) {
        std::vector<double> related;
        std::vector<double> curl;
        int peakInFlight = 0;
        for (int pair = 0; pair < gPairs; ++pair) {
            std::optional<double> curlTime;
            if (pair % 2 == 1) {
                curlTime = TimeCurl(search);
            }
            gEnv->server.ResetMaxInFlight();
            const std::optional<double> relatedTime = TimeProcess(RelatedArgs(search), out);
            peakInFlight = std::max(peakInFlight, gEnv->server.MaxInFlight());
            if (pair % 2 == 0) {
                curlTime = TimeCurl(search);
            }
            if (!relatedTime || RowsWritten(out) != rows) {
                state.SkipWithError("bidmoor-cli related failed");
                return;
            }
            if (!curlTime) {
                state.SkipWithError("curl failed");
                return;
            }
            related.push_back(*relatedTime);
            curl.push_back(*curlTime);
        }
        const double relatedMedian = Median(related);
        const double curlMedian = Median(curl);
        state.SetIterationTime(relatedMedian);
        state.counters["related_ms"] = relatedMedian * 1e3;
        state.counters["curl_ms"] = curlMedian * 1e3;
        state.counters["x_curl"] = relatedMedian / curlMedian;
        state.counters["server_peak_in_flight"] = peakInFlight;
    }
    const std::optional<long> threads = PeakThreads(search, out);
    if (!threads) {
        state.SkipWithError("bidmoor-cli related failed while its threads were counted");
        return;
    }
    const long cores = static_cast<long>(std::max(1U, std::thread::hardware_concurrency()));
    state.counters["pages"] = pages;
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["pairs"] = gPairs;
    state.counters["peak_threads"] = static_cast<double>(*threads);
    state.counters["thread_bound"] = static_cast<double>(2 * cores + 8);
}

} // namespace

int main(int argc, char** argv) {
    int restCount = bidmoor::bench::TakeIntFlags(
        argc, argv, {{"--bidmoor_latency=", &gLatency}, {"--bidmoor_pairs=", &gPairs}});
    char** rest = argv;
    benchmark::Initialize(&restCount, rest);
    if (benchmark::ReportUnrecognizedArguments(restCount, rest)) {
        return 1;
    }
    gPairs = std::max(gPairs, 1);
    bidmoor::sample::SampleOptions options;
    options.latencyMs = gLatency;
    Environment environment(options);
    gEnv = &environment;
    // The pairs are the repetitions: one run of the benchmark for each size.
    benchmark::RegisterBenchmark("BM_RelatedBesideCurl", BM_RelatedBesideCurl)
        ->ArgName("pages")
        ->Arg(500)
        ->Arg(2000)
        ->Iterations(1)
        ->Repetitions(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    gEnv = nullptr;
    return 0;
}
