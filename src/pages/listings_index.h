#pragma once
// The parsed listings overview page of one site: its top-level categories and where each
// category's section of the page lies.

#include "base/ready_event.h"
#include "text/pos.h"

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace bidmoor {

// Top-level categories of an overview page: names (cleaned) and, at the same positions, the key
// text that locates each category's section in the page and where the category's link begins.
struct ListingsOverview {
    std::vector<std::string> names;
    std::vector<std::string> keys;
    std::vector<Pos> linkStarts = {}; // ascending
};

// One bold link followed by "</b></a> (" per top-level category; each key is that link's address
// without its last character. Linear in the page: every search stops at the marker it serves.
ListingsOverview BuildListingsOverview(std::string_view page);

// Where each top-level category's link begins, as BuildListingsOverview finds them.
std::vector<Pos> CategoryLinkStarts(std::string_view page);

// Where the section of a category that begins at `begin` ends: where the next top-level
// category's link begins, else at the end of the page. A section never runs into the next one.
Pos CategorySectionEnd(const std::vector<Pos>& linkStarts, Pos begin, std::size_t pageSize);

// Written once, before its ready event is set; read-only afterwards, so readers that have waited
// for the event need no lock.
class ListingsIndex {
public:
    ListingsIndex() = default;
    ListingsIndex(const ListingsIndex&) = delete;
    ListingsIndex& operator=(const ListingsIndex&) = delete;

    // Stores the index; ignored once the event is set, so readers never see a change.
    void Fill(std::string pageText, ListingsOverview overview);

    const std::string& pageText() const { return pageText_; }
    const std::vector<std::string>& categoryNames() const { return overview_.names; }
    const std::vector<std::string>& categoryKeys() const { return overview_.keys; }
    const std::vector<Pos>& categoryLinkStarts() const { return overview_.linkStarts; }

    ReadyEvent& ready() { return ready_; }
    const ReadyEvent& ready() const { return ready_; }
    void Set() { ready_.Set(); }
    bool IsSet() const { return ready_.IsSet(); }
    void Wait() const { ready_.Wait(); }
    bool Wait(std::chrono::milliseconds timeout) const { return ready_.Wait(timeout); }

private:
    std::string pageText_;
    ListingsOverview overview_;
    ReadyEvent ready_;
};

} // namespace bidmoor
