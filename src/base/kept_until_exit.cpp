/*
 * Parks shared objects in a mutex-guarded heap list that is never freed, so static destruction
 * cannot release them.
 */
#include "base/kept_until_exit.h"

#include <mutex>
#include <vector>

namespace bidmoor {

void KeepUntilExit(std::shared_ptr<void> object) {
    static auto* mutex = new std::mutex;
    static auto* kept = new std::vector<std::shared_ptr<void>>;
    const std::lock_guard lock(*mutex);
    kept->push_back(std::move(object));
}

} // namespace bidmoor
