/*
 * Counts the words of the listed titles and passes them to the sink, once both are set.
 */
#include "hotitems/query_report_computation.h"

namespace bidmoor {

void QueryReportComputation::Run() {
    if (!rows_ || sink_ == nullptr) {
        return;
    }
    const WordStatistics statistics = ComputeWordStatistics(rows_());
    sink_->ShowWordStatistics(report_, statistics.entries());
}

} // namespace bidmoor
