// Parse of a category keyword file of 20,000 lines, without the per-line pauses, including the
// top list computation.

#include "controls/category_tree_data.h"
#include "keywords/keywords_thread.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> KeywordFile(int lineCount) {
    std::vector<std::string> lines;
    lines.reserve(static_cast<std::size_t>(lineCount));
    int category = 0;
    int item = 0;
    auto keywords = [&lines](int owner) {
        std::string line = "~KEYWORD~";
        for (int k = 0; k < 10; ++k) {
            const std::string word = "keyword " + std::to_string(owner) + " " + std::to_string(k);
            line += word + "~|~http://search.usa.localhost/" + word + "_W0QQfromZR40~|~";
        }
        lines.push_back(std::move(line));
    };
    while (static_cast<int>(lines.size()) < lineCount) {
        const std::string c = std::to_string(category++);
        lines.push_back("~CAT~Category " + c + "~|~http://listings.usa.localhost/c" + c +
                        "/list/~|~");
        keywords(item++);
        for (int s = 0; s < 8 && static_cast<int>(lines.size()) < lineCount; ++s) {
            const std::string sub = c + "-" + std::to_string(s);
            lines.push_back("~SUBCAT~Subcategory " + sub + "~|~http://listings.usa.localhost/s" +
                            sub + "/list/~|~");
            keywords(item++);
            if (s % 3 == 0) {
                lines.push_back("~SUBOFSUBCAT~Detail " + sub +
                                "~|~http://listings.usa.localhost/d" + sub + "/list/~|~");
                keywords(item++);
            }
        }
    }
    lines.resize(static_cast<std::size_t>(lineCount));
    return lines;
}

void BM_KeywordFileParse(benchmark::State& state) {
    const auto lines = KeywordFile(static_cast<int>(state.range(0)));
    std::size_t bytes = 0;
    for (const auto& line : lines) {
        bytes += line.size();
    }
    for (auto _ : state) {
        bidmoor::CCategoryTreeData tree;
        bidmoor::CategoryFileReader reader(tree);
        for (const auto& line : lines) {
            reader.Line(line);
        }
        benchmark::DoNotOptimize(reader.Finish());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_KeywordFileParse)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
