#pragma once
// The sample marketplace's category tree for each site, made from a seed and a size. Addresses
// are kept as paths on the listings host, so the tree does not depend on the port.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bidmoor::sample {

enum class Site { USA, UK };

// A small deterministic generator (splitmix64): the same seed gives the same data on every
// machine and with every standard library.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next();
    // A whole number from lo to hi, both included.
    long Range(long lo, long hi);
    bool Chance(int percent) { return Range(0, 99) < percent; }

    template <typename T> void Shuffle(std::vector<T>& items) {
        for (std::size_t i = items.size(); i > 1; --i) {
            std::swap(items[i - 1],
                      items[static_cast<std::size_t>(Range(0, static_cast<long>(i) - 1))]);
        }
    }

private:
    std::uint64_t state_;
};

struct CatalogCategory {
    std::string name; // plain text, "&" unescaped
    long id = 0;      // unique within the site
    long count = 0;   // items listed now
    // Listing page path on the listings host, with "list/" exactly once. The category number is
    // closed by "QQ", so an address without its last character still names one category only.
    std::string path;
    std::vector<std::string> keywords; // empty: no known keywords
    std::vector<CatalogCategory> children;
};

struct SiteCatalog {
    Site site = Site::USA;
    std::vector<CatalogCategory> top;

    // Categories of every level.
    long CategoryCount() const;
    const CatalogCategory* FindById(long id) const;
};

SiteCatalog BuildCatalog(Site site, unsigned seed, int size);

// Lower-case letters and digits, everything else folded into single "-".
std::string Slug(std::string_view name);

// The four views of a category page path, as made by replacing "list/".
inline constexpr std::string_view kViewSegments[] = {"list/", "newtoday/all/", "endtoday/all/",
                                                     "going/all/"};

} // namespace bidmoor::sample
