// The keyword file and wholesale readers over the sample marketplace's own files (size 512: the
// USA keyword file is about 30 MB), lines cut as the fetch hands them over, top list included;
// beside them memmem over the very same bytes, in the same run, for the machine's scan rate.
//
// Own flag (taken out before Google Benchmark sees the rest):
//   --bidmoor_size=N  size of the sample marketplace (default 512)

#include "base/category_tree_data.h"
#include "keywords/keywords_load.h"
#include "sample_content.h"
#include "wholesale/wholesale_load.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

int gSize = 512;
constexpr unsigned kSeed = 1;

// As the fetch hands them over: each body shared, its lines views of it.
struct Files {
    std::shared_ptr<const std::string> keywords;
    std::shared_ptr<const std::string> wholesale;
};

const Files& SampleFiles() {
    static const Files files = [] {
        const bidmoor::sample::SampleContent content(kSeed, gSize, 8080);
        return Files{
            std::make_shared<const std::string>(content.KeywordFile(bidmoor::sample::Site::USA)),
            std::make_shared<const std::string>(content.WholesaleFile())};
    }();
    return files;
}

// Each line of `file` as the line reader hands it over: a view without its line end.
template <typename Reader> void ForEachLine(const std::string& file, Reader& reader) {
    const char* at = file.data();
    const char* const end = at + file.size();
    while (at < end) {
        const auto* feed = static_cast<const char*>(std::memchr(at, '\n', end - at));
        const char* lineEnd = feed != nullptr ? feed : end;
        const char* content = lineEnd;
        if (content > at && content[-1] == '\r') {
            --content;
        }
        reader.Line(std::string_view(at, content - at));
        at = lineEnd + 1;
    }
}

void SetBytes(benchmark::State& state, const std::string& file) {
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(file.size()));
    state.counters["file_mb"] = static_cast<double>(file.size()) / (1024.0 * 1024.0);
}

void BM_KeywordFileReader(benchmark::State& state) {
    const auto& file = SampleFiles().keywords;
    for (auto _ : state) {
        auto tree = std::make_unique<bidmoor::CategoryTreeData>();
        bidmoor::CategoryFileReader reader(*tree);
        reader.ShareTextOf(file);
        ForEachLine(*file, reader);
        benchmark::DoNotOptimize(reader.Finish());
        state.PauseTiming(); // the program frees a tree on its release thread
        tree.reset();
        state.ResumeTiming();
    }
    SetBytes(state, *file);
}

void BM_WholesaleFileReader(benchmark::State& state) {
    const auto& file = SampleFiles().wholesale;
    for (auto _ : state) {
        auto tree = std::make_unique<bidmoor::CategoryTreeData>();
        bidmoor::WholesaleFileReader reader(*tree);
        reader.ShareTextOf(file);
        ForEachLine(*file, reader);
        benchmark::DoNotOptimize(tree->ItemCount());
        state.PauseTiming();
        tree.reset();
        state.ResumeTiming();
    }
    SetBytes(state, *file);
}

// memmem of a marker that the file does not hold: one pass over every byte.
void Memmem(benchmark::State& state, const std::string& file) {
    constexpr std::string_view kAbsent = "~NOSUCHMARKER~";
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            ::memmem(file.data(), file.size(), kAbsent.data(), kAbsent.size()));
    }
    SetBytes(state, file);
}
void BM_MemmemKeywordFile(benchmark::State& state) {
    Memmem(state, *SampleFiles().keywords);
}
void BM_MemmemWholesaleFile(benchmark::State& state) {
    Memmem(state, *SampleFiles().wholesale);
}

BENCHMARK(BM_KeywordFileReader)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemmemKeywordFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholesaleFileReader)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemmemWholesaleFile)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        constexpr std::string_view kFlag = "--bidmoor_size=";
        const std::string_view arg = argv[i];
        if (i > 0 && arg.substr(0, kFlag.size()) == kFlag) {
            gSize = std::atoi(argv[i] + kFlag.size());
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
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
