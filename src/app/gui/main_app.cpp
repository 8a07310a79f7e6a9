#include "app/gui/main_app.h"

#include "app/gui/main_dialog.h"
#include "app/startup.h"
#include "net/transfer_engine.h"

namespace bidmoor {

namespace {
MainApp* gInstance = nullptr;
}

MainApp::MainApp(Settings settings, Messages& messages, std::string lockDirectory)
    : settings_(std::move(settings)), messages_(messages),
      lock_(kSingleInstanceName, std::move(lockDirectory)),
      vendorBaseUrl_(settings_.vendor.webSite) {
    gInstance = this;
    TransferEngine::Shared().SetLimits(
        {settings_.network.maxParallel, settings_.network.maxPerHost});
}

MainApp::~MainApp() {
    // A later object may have taken the place; only the current one clears it.
    if (gInstance == this) {
        gInstance = nullptr;
    }
}

MainApp* MainApp::Instance() {
    return gInstance;
}

bool MainApp::InitInstance() {
    if (!lock_.Acquire()) {
        messages_.Show({kAlreadyRunningMessage, "", MessageButtons::Ok, MessageIcon::Error, true});
        return false;
    }
    const auto base = SettleVendorBaseUrl(settings_, messages_);
    if (!base) {
        return false;
    }
    // Set before the dialog is built, because the dialog's constructor starts workers that read it
    // without a lock.
    vendorBaseUrl_ = *base;

    MainDialog dialog(*this);
    mainWindow_ = &dialog;
    if (beforeRun_) {
        beforeRun_(dialog);
    }
    ran_ = true;
    dialog.DoModal();
    // Cleared while the dialog still exists, so MainWindow() never returns a destroyed one.
    mainWindow_ = nullptr;
    return false;
}

} // namespace bidmoor
