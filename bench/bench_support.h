#pragma once
// What the benchmarks share: their own "--bidmoor_NAME=N" flags, taken out of the arguments
// before Google Benchmark reads the rest, and curl -Z over the same addresses as the yardstick.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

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

// The wall time of curl -Z over `config`, `parallel` transfers at a time; none when curl failed.
inline std::optional<double> TimeCurlParallel(const std::string& config, long parallel) {
    const std::string most = std::to_string(parallel);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        // Its progress meter would go between the benchmark's lines.
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        ::execl("/usr/bin/curl", "curl", "-Z", "--parallel-max", most.c_str(), "-s", "--noproxy",
                "*", "-K", config.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    const auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    return std::chrono::duration<double>(end - start).count();
}

} // namespace bidmoor::bench
