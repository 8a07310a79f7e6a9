#include "hotitems/query_report_computation.h"

namespace bidmoor {

QueryReportComputation::~QueryReportComputation() {
    // The step reads the rows source and the sink.
    StopAndWait();
}

void QueryReportComputation::Run() {
    if (!rows_ || sink_ == nullptr) {
        return;
    }
    const WordStatistics statistics = ComputeWordStatistics(rows_());
    sink_->ShowWordStatistics(report_, statistics.entries());
}

} // namespace bidmoor
