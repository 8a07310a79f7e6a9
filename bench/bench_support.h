#pragma once
// What the benchmarks share: their own "--bidmoor_NAME=N" flags, taken out of the arguments
// before Google Benchmark reads the rest; whole processes timed, their threads counted; curl -Z
// over the same addresses as the yardstick, in pairs interleaved with the program; medians.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

namespace bidmoor::bench {

struct IntFlag {
    std::string_view name; // with its "=", e.g. "--bidmoor_size="
    int* value;
};

// Takes every flag of `flags` out of argv, in place; returns the arguments left (argv[result]
// is null).
inline int TakeIntFlags(int argc, char** argv, std::initializer_list<IntFlag> flags) {
    int kept = argc > 0 ? 1 : 0;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        bool taken = false;
        for (const IntFlag& flag : flags) {
            if (arg.starts_with(flag.name)) {
                *flag.value = std::atoi(argv[i] + flag.name.size());
                taken = true;
                break;
            }
        }
        if (!taken) {
            argv[kept++] = argv[i];
        }
    }
    argv[kept] = nullptr;
    return kept;
}

// A curl config that fetches every address to /dev/null.
inline void WriteCurlConfig(const std::string& path, std::span<const std::string> urls) {
    std::ofstream out(path);
    for (const std::string& url : urls) {
        out << "url = \"" << url << "\"\noutput = \"/dev/null\"\n";
    }
}

inline double Ms(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Of an even count, the mean of the middle two.
inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The threads process `pid` has now, from /proc/PID/task; 0 once it has gone.
inline std::size_t CountThreads(pid_t pid) {
    std::error_code error;
    std::size_t threads = 0;
    for (std::filesystem::directory_iterator it("/proc/" + std::to_string(pid) + "/task", error),
         end;
         !error && it != end; it.increment(error)) {
        ++threads;
    }
    return threads;
}

struct ProcessOptions {
    std::string out = "/dev/null"; // its standard output
    std::string err = "/dev/null"; // its standard error
    std::string dir;               // where it runs; empty: here
    // Its thread count is read while it runs; then the time is not a fair one.
    bool countThreads = false;
};

struct ProcessRun {
    double seconds = 0;
    std::size_t peakThreads = 0;
};

// `args` as a whole process, timed from before the fork to its end; none when it did not end with
// status 0.
inline std::optional<ProcessRun> RunProcess(std::vector<std::string> args,
                                            const ProcessOptions& options = {}) {
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        if (!options.dir.empty() && ::chdir(options.dir.c_str()) != 0) {
            ::_exit(126);
        }
        const int out = ::open(options.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(options.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(err, STDERR_FILENO);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ProcessRun run;
    int status = 0;
    if (options.countThreads) {
        while (::waitpid(child, &status, WNOHANG) == 0) {
            run.peakThreads = std::max(run.peakThreads, CountThreads(child));
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    } else {
        ::waitpid(child, &status, 0);
    }
    const auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    run.seconds = std::chrono::duration<double>(end - start).count();
    return run;
}

// The wall time of `args` as a whole process; none when it failed.
inline std::optional<double> TimeProcess(std::vector<std::string> args,
                                         const ProcessOptions& options = {}) {
    const std::optional<ProcessRun> run = RunProcess(std::move(args), options);
    return run ? std::optional<double>(run->seconds) : std::nullopt;
}

// The wall time of curl -Z over `config`, `parallel` transfers at a time; none when curl failed.
// Its progress meter would go between the benchmark's lines: its output is dropped.
inline std::optional<double> TimeCurlParallel(const std::string& config, long parallel) {
    return TimeProcess({"/usr/bin/curl", "-Z", "--parallel-max", std::to_string(parallel), "-s",
                        "--noproxy", "*", "-K", config});
}

// curl -Z --parallel-immediate over each config in turn, one process each, as rounds of pages
// that depend on the ones before: the wall time of all of them, none when one failed.
inline std::optional<double> TimeCurlRounds(std::span<const std::string> configs, long parallel) {
    const auto start = std::chrono::steady_clock::now();
    for (const std::string& config : configs) {
        if (!RunProcess({"/usr/bin/curl", "-Z", "--parallel-immediate", "--parallel-max",
                         std::to_string(parallel), "-s", "--noproxy", "*", "-K", config})) {
            return std::nullopt;
        }
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct PairedMedians {
    double program = 0;
    double curl = 0;
    bool programFailed = false;
    bool curlFailed = false;
};

// `pairs` runs of the program beside its curl yardstick, taking turns so that a busy moment hits
// both: curl first on odd pairs, the program first on even ones. Each returns its wall time, none
// when it failed; the first failure ends the pairs.
template <typename Program, typename Curl>
PairedMedians RunPairs(int pairs, Program&& program, Curl&& curl) {
    PairedMedians medians;
    std::vector<double> programTimes;
    std::vector<double> curlTimes;
    for (int pair = 0; pair < pairs; ++pair) {
        std::optional<double> curlTime;
        if (pair % 2 == 1) {
            curlTime = curl();
        }
        const std::optional<double> programTime = program();
        if (pair % 2 == 0) {
            curlTime = curl();
        }
        medians.programFailed = !programTime;
        medians.curlFailed = programTime && !curlTime;
        if (!programTime || !curlTime) {
            return medians;
        }
        programTimes.push_back(*programTime);
        curlTimes.push_back(*curlTime);
    }
    medians.program = Median(programTimes);
    medians.curl = Median(curlTimes);
    return medians;
}

// Skips the benchmark when a side failed ("`program` failed" or "curl failed"); else its time is
// the program's median, beside "NAME_ms", "curl_ms" and "x_curl". False when it skipped.
inline bool ReportPairs(benchmark::State& state, const PairedMedians& medians,
                        const std::string& program, const std::string& name) {
    if (medians.programFailed || medians.curlFailed) {
        const std::string error = medians.programFailed ? program + " failed" : "curl failed";
        state.SkipWithError(error.c_str());
        return false;
    }
    state.SetIterationTime(medians.program);
    state.counters[name + "_ms"] = medians.program * 1e3;
    state.counters["curl_ms"] = medians.curl * 1e3;
    state.counters["x_curl"] = medians.program / medians.curl;
    return true;
}

} // namespace bidmoor::bench
