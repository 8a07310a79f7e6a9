#include "net/transfer_engine.h"

#include "net/transfer.h"

#include <curl/curl.h>

#include <algorithm>
#include <condition_variable>
#include <optional>
#include <utility>

namespace bidmoor {

namespace {

using Clock = std::chrono::steady_clock;

// How often a running transfer's own rules are looked at: a cancel or a stop token is seen
// within this time even when no byte arrives.
constexpr std::chrono::milliseconds kTickInterval{25};

long AtLeastOne(long value) {
    return std::max(value, 1L);
}

} // namespace

struct TransferEngine::Running {
    TransferId id = 0;
    std::unique_ptr<EngineTransfer> transfer;
    CURL* easy = nullptr;
    std::string host;
};

std::string HostKeyOf(std::string_view url) {
    const auto scheme = url.find("://");
    if (scheme == std::string_view::npos) {
        return std::string(url.substr(0, url.find_first_of("/?#")));
    }
    std::string_view authority = url.substr(scheme + 3);
    authority = authority.substr(0, authority.find_first_of("/?#"));
    const auto at = authority.rfind('@');
    if (at != std::string_view::npos) {
        authority = authority.substr(at + 1);
    }
    std::string key(url.substr(0, scheme + 3));
    for (const char c : authority) {
        key.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    }
    return key;
}

void RunAndWait(const std::function<void(Executor executor)>& start) {
    struct Slot {
        std::mutex mutex;
        std::condition_variable arrived;
        std::optional<std::function<void()>> job;
    };
    auto slot = std::make_shared<Slot>();
    start([slot](std::function<void()> job) {
        const std::lock_guard lock(slot->mutex);
        slot->job = std::move(job);
        slot->arrived.notify_all();
    });
    std::function<void()> job;
    {
        std::unique_lock lock(slot->mutex);
        slot->arrived.wait(lock, [&] { return slot->job.has_value(); });
        job = std::move(*slot->job);
    }
    job();
}

TransferEngine::TransferEngine(TransferLimits limits) : limits_(limits) {
    GlobalInit();
    multi_ = curl_multi_init();
    thread_ = std::thread([this] { Loop(); });
}

TransferEngine::~TransferEngine() {
    Shutdown();
    curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

void TransferEngine::Shutdown() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    Wake();
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) {
        thread_.join();
    }
}

TransferEngine& TransferEngine::Shared() {
    static TransferEngine engine;
    return engine;
}

void TransferEngine::SetLimits(TransferLimits limits) {
    {
        const std::lock_guard lock(mutex_);
        limits_ = {AtLeastOne(limits.maxParallel), AtLeastOne(limits.maxPerHost)};
    }
    Wake();
}

TransferId TransferEngine::Add(std::unique_ptr<EngineTransfer> transfer) {
    TransferId id = 0;
    {
        const std::lock_guard lock(mutex_);
        id = ++lastId_;
        if (!stopping_) {
            added_.emplace_back(id, std::move(transfer));
        }
    }
    if (transfer) {
        // Going: told at once, outside the lock, as its outcome may add another.
        transfer->Cancelled();
        return id;
    }
    Wake();
    return id;
}

void TransferEngine::Cancel(TransferId id) {
    {
        const std::lock_guard lock(mutex_);
        cancelled_.push_back(id);
    }
    Wake();
}

std::size_t TransferEngine::PeakInFlight() const {
    const std::lock_guard lock(mutex_);
    return peak_;
}

void TransferEngine::Wake() {
    curl_multi_wakeup(static_cast<CURLM*>(multi_));
}

long TransferEngine::HostLimit(const Host& host, Clock::time_point now) const {
    const long limit = limits_.maxPerHost;
    return now < host.backOffUntil ? AtLeastOne(limit / 2) : limit;
}

void TransferEngine::TakeCommands() {
    std::vector<std::pair<TransferId, std::unique_ptr<EngineTransfer>>> added;
    std::vector<TransferId> cancelled;
    {
        const std::lock_guard lock(mutex_);
        added.swap(added_);
        cancelled.swap(cancelled_);
    }
    for (auto& [id, transfer] : added) {
        std::string host = transfer->HostKey();
        queued_.push_back({id, std::move(transfer), Clock::time_point{}, std::move(host)});
    }
    for (const TransferId id : cancelled) {
        const auto queued = std::find_if(queued_.begin(), queued_.end(),
                                         [id](const Queued& q) { return q.id == id; });
        if (queued != queued_.end()) {
            std::unique_ptr<EngineTransfer> transfer = std::move(queued->transfer);
            queued_.erase(queued);
            transfer->Cancelled();
            continue;
        }
        const auto running = std::find_if(running_.begin(), running_.end(),
                                          [id](const auto& r) { return r.second->id == id; });
        if (running != running_.end()) {
            Finish(*running->second, CURLE_ABORTED_BY_CALLBACK, true);
        }
    }
}

void TransferEngine::StartQueued() {
    const Clock::time_point now = Clock::now();
    long maxParallel = 0;
    {
        const std::lock_guard lock(mutex_);
        maxParallel = limits_.maxParallel;
    }
    for (auto it = queued_.begin();
         it != queued_.end() && running_.size() < static_cast<std::size_t>(maxParallel);) {
        if (it->transfer->Stopped()) {
            std::unique_ptr<EngineTransfer> transfer = std::move(it->transfer);
            it = queued_.erase(it);
            transfer->Cancelled();
            continue;
        }
        if (it->notBefore > now) {
            ++it;
            continue;
        }
        Host& state = hosts_[it->host];
        if (state.inFlight >= static_cast<std::size_t>(HostLimit(state, now))) {
            ++it;
            continue;
        }
        auto running = std::make_unique<Running>();
        running->id = it->id;
        running->transfer = std::move(it->transfer);
        running->host = std::move(it->host);
        it = queued_.erase(it);
        running->easy = curl_easy_init();
        if (running->easy == nullptr) {
            running->transfer->Cancelled();
            continue;
        }
        running->transfer->Prepare(running->easy);
        curl_easy_setopt(running->easy, CURLOPT_PRIVATE, running.get());
        ++state.inFlight;
        void* key = running->easy;
        curl_multi_add_handle(static_cast<CURLM*>(multi_), running->easy);
        running_.emplace(key, std::move(running));
    }
    const std::lock_guard lock(mutex_);
    peak_ = std::max(peak_, running_.size());
}

void TransferEngine::Finish(Running& running, int code, bool cancelled) {
    curl_multi_remove_handle(static_cast<CURLM*>(multi_), running.easy);
    Host& host = hosts_[running.host];
    --host.inFlight;
    std::unique_ptr<EngineTransfer> transfer = std::move(running.transfer);
    CURL* easy = running.easy;
    const TransferId id = running.id;
    std::string hostKey = std::move(running.host);
    running_.erase(easy); // `running` is gone from here on
    if (cancelled) {
        curl_easy_cleanup(easy);
        transfer->Cancelled();
        return;
    }
    const EngineTransfer::After after = transfer->Ended(easy, static_cast<CURLcode>(code));
    curl_easy_cleanup(easy);
    if (after.backOff) {
        host.backOffUntil = Clock::now() + kBackOffTime;
    }
    if (after.retry) {
        queued_.push_back(
            {id, std::move(transfer), Clock::now() + after.delay, std::move(hostKey)});
    }
}

void TransferEngine::Complete(void* easy, int code) {
    const auto found = running_.find(easy);
    if (found != running_.end()) {
        Finish(*found->second, code, false);
    }
}

void TransferEngine::Loop() {
    auto* multi = static_cast<CURLM*>(multi_);
    Clock::time_point lastTick = Clock::now();
    for (;;) {
        TakeCommands();
        {
            const std::lock_guard lock(mutex_);
            if (stopping_) {
                break;
            }
        }
        StartQueued();

        int active = 0;
        curl_multi_perform(multi, &active);
        int left = 0;
        // A transfer that ended frees a place for a queued one.
        bool freed = false;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg == CURLMSG_DONE) {
                Complete(message->easy_handle, message->data.result);
                freed = true;
            }
        }

        const Clock::time_point now = Clock::now();
        if (now - lastTick >= kTickInterval) {
            lastTick = now;
            std::vector<Running*> ended;
            for (auto& [easy, running] : running_) {
                if (running->transfer->Tick()) {
                    ended.push_back(running.get());
                }
            }
            for (Running* running : ended) {
                Finish(*running, CURLE_ABORTED_BY_CALLBACK, false);
                freed = true;
            }
            // Stopped ones waiting for room are told now, not when room comes.
            for (auto it = queued_.begin(); it != queued_.end();) {
                if (it->transfer->Stopped()) {
                    std::unique_ptr<EngineTransfer> transfer = std::move(it->transfer);
                    it = queued_.erase(it);
                    transfer->Cancelled();
                } else {
                    ++it;
                }
            }
        }
        // Sleep until a socket is ready, libcurl has a timer due, a caller wakes us, or the next
        // tick; idle, until woken.
        long timeout = -1;
        curl_multi_timeout(multi, &timeout);
        long wait = running_.empty() && queued_.empty() ? 60'000 : kTickInterval.count();
        if (timeout >= 0) {
            wait = std::min(wait, timeout);
        }
        // The queued ones start at once rather than after the next socket event or tick.
        if (freed && !queued_.empty()) {
            wait = 0;
        }
        curl_multi_poll(multi, nullptr, 0, static_cast<int>(wait), nullptr);
    }
    // Going: everything still queued or running is told it was cancelled.
    while (!running_.empty()) {
        Finish(*running_.begin()->second, CURLE_ABORTED_BY_CALLBACK, true);
    }
    for (Queued& queued : queued_) {
        queued.transfer->Cancelled();
    }
    queued_.clear();
    std::vector<std::pair<TransferId, std::unique_ptr<EngineTransfer>>> added;
    {
        const std::lock_guard lock(mutex_);
        added.swap(added_);
    }
    for (auto& pair : added) {
        pair.second->Cancelled();
    }
}

} // namespace bidmoor
