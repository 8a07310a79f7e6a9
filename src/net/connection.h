#pragma once
// What a fetch is made with: the limits of its transfers and the engine that runs them.

#include "marketplace/settings.h"
#include "net/transfer_engine.h"

namespace bidmoor {

// One per owner (the main window, each task, the watch, the probe). Connections are reused by
// the engine across all of them; this object only says which limits hold and which engine runs
// the transfers.
class Connection {
public:
    explicit Connection(NetworkSettings network = {}, TransferEngine* engine = nullptr)
        : network_(network), engine_(engine) {}

    const NetworkSettings& network() const { return network_; }
    // The given engine, else the program's.
    TransferEngine& engine() const {
        return engine_ != nullptr ? *engine_ : TransferEngine::Shared();
    }

private:
    NetworkSettings network_;
    TransferEngine* engine_;
};

} // namespace bidmoor
