#pragma once
// The one transfer engine of the program: every page, probe and FTP download runs on its single
// thread over libcurl's multi interface, bounded in flight overall and per host, each transfer
// cancellable at any moment.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace bidmoor {

class EngineTransfer;

using TransferId = std::uint64_t;

// Where a transfer's outcome is handled: the job runs where the caller's executor puts it (a pool
// thread, the caller's own waiting thread), or on the engine's thread when there is none.
using Executor = std::function<void(std::function<void()> job)>;

// "scheme://host:port" of `url`, the host in lower case and the port as written: the key of
// the per-host bound.
std::string HostKeyOf(std::string_view url);

struct TransferLimits {
    long maxParallel = 64;
    long maxPerHost = 64;
};

class TransferEngine {
public:
    // An HTTP 429 or 503 answer halves its host's bound for this long.
    static constexpr std::chrono::seconds kBackOffTime{60};
    // The longest Retry-After honoured; a longer one fails the page.
    static constexpr std::chrono::seconds kMaxRetryAfter{60};

    explicit TransferEngine(TransferLimits limits = {});
    // Cancels what is still queued or running (each told so) and joins the engine's thread.
    ~TransferEngine();
    // What the destructor does, ahead of it; transfers added afterwards are told at once that
    // they were cancelled. Idempotent.
    void Shutdown();
    TransferEngine(const TransferEngine&) = delete;
    TransferEngine& operator=(const TransferEngine&) = delete;

    // The program's engine, made on first use.
    static TransferEngine& Shared();

    // Bounds for transfers started from now on (at least 1 each).
    void SetLimits(TransferLimits limits);

    // Queues a transfer; its completion runs on the engine's thread, exactly once, also when it
    // is cancelled or the engine goes.
    TransferId Add(std::unique_ptr<EngineTransfer> transfer);
    // Ends a queued or running transfer within a moment; an unknown or ended one is ignored.
    void Cancel(TransferId id);

    // The most transfers that ran at once so far (tests and benchmarks).
    std::size_t PeakInFlight() const;

private:
    struct Host {
        std::size_t inFlight = 0;
        std::chrono::steady_clock::time_point backOffUntil{};
    };
    struct Running;

    void Loop();
    void TakeCommands();
    void StartQueued();
    void Complete(void* easy, int code);
    void Finish(Running& running, int code, bool cancelled);
    long HostLimit(const Host& host, std::chrono::steady_clock::time_point now) const;
    void Wake();

    mutable std::mutex mutex_;
    // Under mutex_: what callers handed over since the loop last looked.
    std::vector<std::pair<TransferId, std::unique_ptr<EngineTransfer>>> added_;
    std::vector<TransferId> cancelled_;
    TransferLimits limits_;
    bool stopping_ = false;
    TransferId lastId_ = 0;
    std::size_t peak_ = 0;

    // The engine thread's own state.
    void* multi_ = nullptr;
    struct Queued {
        TransferId id;
        std::unique_ptr<EngineTransfer> transfer;
        std::chrono::steady_clock::time_point notBefore;
        std::string host;
    };
    std::deque<Queued> queued_;
    std::map<void*, std::unique_ptr<Running>> running_;
    std::map<std::string, Host> hosts_;
    std::thread thread_;
};

} // namespace bidmoor
