/*
 * Splits category and keyword lines into fields at "~|~" and collects keyword pairs in a list that
 * can mix records it owns with references to records held elsewhere. Both parsers pass positions
 * along in which a negative value means "not found".
 */
#include "keywords/keyword_record.h"

namespace bidmoor {

const CKeywordRecord& CKeywordArray::Add(CKeywordRecord record) {
    // Each record has its own allocation, so its address survives growth of either vector;
    // records_ alone decides the order.
    owned_.push_back(std::make_unique<CKeywordRecord>(std::move(record)));
    records_.push_back(owned_.back().get());
    return *owned_.back();
}

void CKeywordArray::AddReference(const CKeywordRecord& record) {
    // Just the pointer is kept, so the record must outlive its use through this list.
    records_.push_back(&record);
}

namespace {

constexpr auto kSeparatorLength = static_cast<Pos>(kFieldSeparator.size());

// Just after a separator found at `at`, or -1 when none was found, so that a missing separator
// never restarts a search from the front of the line.
Pos After(Pos at) {
    return at < 0 ? -1 : at + kSeparatorLength;
}

} // namespace

CategoryLineFields CategoryFields(std::string_view line, Pos marker, std::size_t markerLength) {
    const Pos nameEnd = Find(line, kFieldSeparator, marker);
    const Pos addressStart = After(nameEnd);
    const Pos addressEnd = Find(line, kFieldSeparator, addressStart);
    return {Substring(line, marker + static_cast<Pos>(markerLength), nameEnd),
            Substring(line, addressStart, addressEnd)};
}

std::unique_ptr<CKeywordArray> KeywordPairs(std::string_view line, Pos fieldStart, Pos firstSearch,
                                            std::string_view categoryAddress) {
    auto list = std::make_unique<CKeywordArray>();
    Pos start = fieldStart;
    Pos searchFrom = firstSearch;
    while (true) {
        const Pos keywordEnd = Find(line, kFieldSeparator, searchFrom);
        if (keywordEnd < 0) {
            break;
        }
        const Pos addressStart = After(keywordEnd);
        const Pos addressEnd = Find(line, kFieldSeparator, addressStart);
        // With both starts at 0, "k1~|~a1~|~k2~|~a2" gives k1 ending at 2 and a1 from 5 to 7; the
        // next keyword starts at 10.
        list->Add(CKeywordRecord(std::string(categoryAddress),
                                 Substring(line, addressStart, addressEnd),
                                 Substring(line, start, keywordEnd)));
        if (addressEnd < 0) {
            break;
        }
        start = After(addressEnd);
        searchFrom = start;
    }
    return list;
}

} // namespace bidmoor
