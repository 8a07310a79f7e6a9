#include "app/hot_item_queries.h"

namespace bidmoor {

namespace {

long long ValueIf(bool chosen, std::int32_t value) {
    return chosen ? value : -1;
}

} // namespace

void SetDriverQuery(CInitialiseHotItemQueryThread& driver, const CMySettings& query) {
    driver.SetKeywords(query.keywords());
    driver.SetPageDepth(query.pageDepth());
    driver.SetSite(query.site() == CMySettings::kSiteUSA ? SiteId::USA : SiteId::UK);
    // A group whose filter is off hands nothing, as an "Any" box does.
    const auto greater = [](const CMySettings::Group& g) {
        return g.filterOn ? ValueIf(g.greaterChosen, g.greaterValue) : -1;
    };
    const auto less = [](const CMySettings::Group& g) {
        return g.filterOn ? ValueIf(g.lessChosen, g.lessValue) : -1;
    };
    const auto from = [](const CMySettings::Group& g) {
        return g.filterOn ? ValueIf(g.rangeChosen, g.from) : -1;
    };
    const auto to = [](const CMySettings::Group& g) {
        return g.filterOn ? ValueIf(g.rangeChosen, g.to) : -1;
    };
    driver.SetBidsGreater(greater(query.bids()));
    driver.SetPriceGreater(greater(query.price()));
    driver.SetDaysMore(greater(query.days()));
    driver.SetBidsLess(less(query.bids()));
    driver.SetPriceLess(less(query.price()));
    driver.SetDaysLess(less(query.days()));
    driver.SetBidsRange(from(query.bids()), to(query.bids()));
    driver.SetPriceRange(from(query.price()), to(query.price()));
    driver.SetDaysRange(from(query.days()), to(query.days()));
    driver.SetAscending(query.ascending());
    driver.SetSortByPrice(query.sortByPrice());
    driver.SetSortByBids(query.sortByBids());
    driver.SetSortByItemTitle(query.sortByItemTitle());
    driver.SetSortByDateEnded(query.sortByDateEnded());
    driver.SetCategories(query.categories());
}

HotItemQueries::HotItemQueries(QueryServices& services, CHotItemsListData& results,
                               const NetworkSettings& network)
    : services_(services), results_(results), network_(network) {}

std::unique_ptr<CInitialiseHotItemQueryThread> HotItemQueries::Start(const CMySettings& query) {
    auto driver = std::make_unique<CInitialiseHotItemQueryThread>(safetyPoll_);
    SetDriverQuery(*driver, query);
    driver->SetServices(&services_);
    driver->SetNetwork(network_);
    driver->SetMessages(messages_);
    {
        const std::lock_guard lock(mutex_);
        driver->SetResults(&results_, results_.Empty());
        driver->SetOwner(this, ++lastQuery_);
        current_.store(lastQuery_);
    }
    services_.SetQueryState(true);
    services_.ResetSearchedPages();
    driver->Start();
    return driver;
}

bool HotItemQueries::IsCurrentQuery(long query) const {
    return query != 0 && current_.load() == query;
}

bool HotItemQueries::EndQuery(long query, const std::function<void()>& end) {
    bool ran = false;
    const auto step = [&] {
        const std::lock_guard lock(mutex_);
        if (current_.load() != query) {
            return;
        }
        end();
        current_.store(0);
        ran = true;
    };
    if (windowThread_) {
        windowThread_(step);
    } else {
        step();
    }
    return ran;
}

} // namespace bidmoor
