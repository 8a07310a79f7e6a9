#pragma once
// The query report's computation: the word statistics of the results list's titles, worked out
// in one step on the pool and handed to the report in one go.

#include "base/task.h"
#include "listings/word_report.h"
#include "pages/listing_cuts.h"

#include <functional>
#include <memory>
#include <vector>

namespace bidmoor {

// Where the computation writes: the query report dialog.
class QueryReportSink {
public:
    virtual ~QueryReportSink() = default;
    // With redrawing off: a row at the top for each entry, in order, then the total words set to
    // the number of entries; nothing when the report has been emptied since computation `report`
    // began. Called on the pool; it must not wait for the GUI thread.
    virtual void ShowWordStatistics(long report, const std::vector<WordStatistic>& entries) = 0;
};

class QueryReportComputation : public Task {
public:
    using RowsSource = std::function<std::vector<ListingRow>()>;

    ~QueryReportComputation() override;

    // The listings of the results list, in list order; read in the computation's step.
    void SetRows(RowsSource rows) { rows_ = std::move(rows); }
    // The sink outlives the report it writes into, so a computation that ends late writes nowhere.
    void SetSink(std::shared_ptr<QueryReportSink> sink, long report) {
        sink_ = std::move(sink);
        report_ = report;
    }

protected:
    void Run() override;
    std::string_view TaskName() const override { return "query report"; }

private:
    RowsSource rows_;
    std::shared_ptr<QueryReportSink> sink_;
    long report_ = 0;
};

} // namespace bidmoor
