#include "app/gui/main_app.h"

#include "app/gui/main_dialog.h"
#include "app/startup.h"

namespace bidmoor {

namespace {
CMainApp* gInstance = nullptr;
}

CMainApp::CMainApp(Settings settings, Messages& messages, std::string lockDirectory)
    : settings_(std::move(settings)), messages_(messages),
      lock_(kSingleInstanceName, std::move(lockDirectory)),
      vendorBaseUrl_(settings_.vendor.webSite) {
    gInstance = this;
}

CMainApp::~CMainApp() {
    if (gInstance == this) {
        gInstance = nullptr;
    }
}

CMainApp* CMainApp::Instance() {
    return gInstance;
}

bool CMainApp::InitInstance() {
    if (!lock_.Acquire()) {
        messages_.Show({kAlreadyRunningMessage, "", MessageButtons::Ok, MessageIcon::Error, true});
        return false;
    }
    const auto base = SettleVendorBaseUrl(settings_, messages_);
    if (!base) {
        return false;
    }
    vendorBaseUrl_ = *base;

    CMainDialog dialog(*this);
    mainWindow_ = &dialog;
    if (beforeRun_) {
        beforeRun_(dialog);
    }
    ran_ = true;
    dialog.DoModal();
    mainWindow_ = nullptr;
    return false;
}

} // namespace bidmoor
