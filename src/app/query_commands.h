#pragma once
// The main window's commands around a hot item query, apart from its widgets: a new query after
// the painted "Hot Item Query" button, the stop button (1000) and the report button (1003).

#include "app/load_protocol.h"
#include "base/messages.h"

#include <cstddef>

namespace bidmoor {

inline constexpr const char* kNewQueryPrompt = "Are you sure you wish to make a new query?";
inline constexpr const char* kNewQueryPromptTitle = "Warning - This may take a while !";
inline constexpr const char* kQueryStoppedText = "Bidmoor query analysis has been manually stopped";
inline constexpr const char* kQueryStoppedTitle = "Search Aborted";
inline constexpr const char* kQueryBeganText =
    "Your new query has now began - you will be notified when search has ended.  Feel free to "
    "use Bidmoor normally while you wait.";
inline constexpr const char* kQueryBeganTitle = "Searching !";
inline constexpr const char* kNoQueryToStopText = "There is no hot item query process to stop";
inline constexpr const char* kWaitForQueryText = "Please wait for the query to finish";
inline constexpr const char* kNothingToReportText =
    "There are no items to currently report on at this time";
inline constexpr const char* kQueryCommandErrorTitle = "Bidmoor Error";

class QueryCommands {
public:
    // What the commands need of the main window.
    class Window {
    public:
        virtual ~Window() = default;
        // Runs the query dialog modally; true when it has started a query (which has reset the
        // searched pages).
        virtual bool RunQueryDialog() = 0;
        virtual std::size_t ResultRows() const = 0;
        // Starts the report's computation on a new worker.
        virtual void StartReportComputation() = 0;
        virtual bool ReportShown() const = 0;
        virtual void ShowReport(bool shown) = 0;
        // The Stop button shows the greyed stop picture.
        virtual void ShowStopIdle() = 0;
        // The Report button shows the greyed report picture.
        virtual void ShowReportIdle() = 0;
    };

    // All three must outlive the commands.
    QueryCommands(LoadProtocol& protocol, Messages& messages, Window& window);

    // Asks first; stops a running query; runs the dialog and, once it has started a query, says
    // so.
    void NewQuery();
    // Refused when no query runs; otherwise asks the query's threads to stop.
    void StopQuery();
    // Refused while a query runs or while there is nothing to report; computes the report once
    // per finished query, and afterwards shows or hides it.
    void Report();

private:
    void Tell(const char* text, const char* title);
    // Clears the running flag, greys the stop picture and says that the query was stopped.
    void Stop(bool greyReport);

    LoadProtocol& protocol_;
    Messages& messages_;
    Window& window_;
};

} // namespace bidmoor
