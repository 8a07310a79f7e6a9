// Heap memory of the keyword file and wholesale readers per input byte: 50 MB of category and
// keyword lines, as plausible pairs (shape 0), as the shortest pairs a file can hold (1), and as
// bare category lines (2), where the tree's items are all there is. The lines are fed as views of
// one text, so only what the readers and their trees keep is counted.

#include "base/category_tree_data.h"
#include "keywords/keywords_load.h"
#include "wholesale/wholesale_load.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <string>
#include <string_view>

namespace {

constexpr std::size_t kFileBytes = 50u << 20;
constexpr double kMb = 1024.0 * 1024.0;

enum Shape { kPlausible, kShortest, kCategoryLines };

// Category, subcategory and keyword lines until the file has its size.
std::string KeywordFile(Shape shape) {
    std::string file;
    file.reserve(kFileBytes + 4096);
    if (shape == kCategoryLines) {
        while (file.size() < kFileBytes) {
            file += "~CAT~\n";
        }
        return file;
    }
    const int pairsPerLine = shape == kPlausible ? 20 : 2000;
    for (int item = 0; file.size() < kFileBytes; ++item) {
        const std::string n = std::to_string(item);
        if (item % 10 == 0) {
            file += "~CAT~Category " + n + "~|~http://listings.usa.localhost/c" + n + "/list/~|~\n";
        } else {
            file += "~SUBCAT~Subcategory " + n + "~|~http://listings.usa.localhost/s" + n +
                    "/list/~|~\n";
        }
        file += "~KEYWORD~";
        for (int k = 0; k < pairsPerLine; ++k) {
            const std::string word = std::to_string(k);
            if (shape == kPlausible) {
                file += "keyword " + n + " " + word + "~|~http://search.usa.localhost/keyword-" +
                        n + "-" + word + "_W0QQfromZR40~|~";
            } else {
                file += "k" + word + "~|~s~|~";
            }
        }
        file += '\n';
    }
    return file;
}

const std::string& File(Shape shape) {
    static const std::string files[] = {KeywordFile(kPlausible), KeywordFile(kShortest),
                                        KeywordFile(kCategoryLines)};
    return files[shape];
}

std::size_t HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// Reads every line of the file into a fresh tree; reports the heap the tree keeps and the most
// the heap held above its start while reading.
template <typename Reader> void MeasureReader(benchmark::State& state, Shape shape) {
    const std::string& file = File(shape);
    std::size_t kept = 0;
    std::size_t peak = 0;
    for (auto _ : state) {
        const std::size_t start = HeapInUse();
        std::size_t most = 0;
        {
            bidmoor::CategoryTreeData tree;
            Reader reader = Reader::Make(tree);
            std::string_view rest = file;
            while (!rest.empty()) {
                const std::size_t end = std::min(rest.find('\n'), rest.size());
                reader.Line(rest.substr(0, end));
                rest.remove_prefix(std::min(end + 1, rest.size()));
                most = std::max(most, HeapInUse() - start);
            }
            reader.Finish();
            kept = HeapInUse() - start;
            most = std::max(most, kept);
        }
        peak = most;
    }
    state.counters["input_mb"] = static_cast<double>(file.size()) / kMb;
    state.counters["kept_mb"] = static_cast<double>(kept) / kMb;
    state.counters["peak_mb"] = static_cast<double>(peak) / kMb;
    state.counters["kept_per_byte"] = static_cast<double>(kept) / static_cast<double>(file.size());
}

struct KeywordReader {
    static KeywordReader Make(bidmoor::CategoryTreeData& tree) { return KeywordReader{tree}; }
    explicit KeywordReader(bidmoor::CategoryTreeData& tree) : reader(tree) {}
    void Line(std::string_view line) { reader.Line(line); }
    void Finish() { benchmark::DoNotOptimize(reader.Finish()); }
    bidmoor::CategoryFileReader reader;
};

struct WholesaleReader {
    static WholesaleReader Make(bidmoor::CategoryTreeData& tree) { return WholesaleReader{tree}; }
    explicit WholesaleReader(bidmoor::CategoryTreeData& tree) : reader(tree) {}
    void Line(std::string_view line) { reader.Line(line); }
    void Finish() {}
    bidmoor::WholesaleFileReader reader;
};

void BM_KeywordFileMemory(benchmark::State& state) {
    MeasureReader<KeywordReader>(state, static_cast<Shape>(state.range(0)));
}
void BM_WholesaleFileMemory(benchmark::State& state) {
    MeasureReader<WholesaleReader>(state, static_cast<Shape>(state.range(0)));
}

BENCHMARK(BM_KeywordFileMemory)
    ->ArgName("shape")
    ->DenseRange(kPlausible, kCategoryLines)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholesaleFileMemory)
    ->ArgName("shape")
    ->DenseRange(kPlausible, kCategoryLines)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
