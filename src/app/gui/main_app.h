#pragma once
// The application object: one running copy, the vendor server base URL settled by the probe, and
// the main window's modal run.

#include "app/banner_rotation.h"
#include "app/single_instance.h"
#include "base/messages.h"
#include "marketplace/settings.h"
#include "watch/item_watch.h"

#include <functional>
#include <string>

namespace bidmoor {

class MainDialog;

class MainApp {
public:
    // `lockDirectory` empty: the user's runtime directory.
    MainApp(Settings settings, Messages& messages, std::string lockDirectory = {});
    ~MainApp();
    MainApp(const MainApp&) = delete;
    MainApp& operator=(const MainApp&) = delete;

    // The start-up routine: single-instance check, probe, the main window's modal run. Returns
    // false always; the process ends when it returns.
    bool InitInstance();

    const Settings& settings() const { return settings_; }
    Messages& messages() { return messages_; }
    // Fixed once the probe has settled it; read by workers without a lock.
    const std::string& VendorBaseUrl() const { return vendorBaseUrl_; }
    MainDialog* MainWindow() const { return mainWindow_; }
    // True when the main window ran; false when this copy was refused.
    bool Ran() const { return ran_; }

    // The item watch's countdown and the banner loader's waits (shorter in tests).
    void SetWatchTiming(WatchTiming timing) { watchTiming_ = timing; }
    const WatchTiming& GetWatchTiming() const { return watchTiming_; }
    void SetBannerTiming(BannerTiming timing) { bannerTiming_ = timing; }
    const BannerTiming& GetBannerTiming() const { return bannerTiming_; }

    // Called with the main window once it is built, before its modal run (tests close it).
    void SetBeforeRun(std::function<void(MainDialog&)> hook) { beforeRun_ = std::move(hook); }

    // The application object of this process, while it exists.
    static MainApp* Instance();

private:
    Settings settings_;
    Messages& messages_;
    SingleInstanceLock lock_;
    std::string vendorBaseUrl_;
    MainDialog* mainWindow_ = nullptr;
    bool ran_ = false;
    std::function<void(MainDialog&)> beforeRun_;
    WatchTiming watchTiming_;
    BannerTiming bannerTiming_;
};

} // namespace bidmoor
