/*
 * Starts one sample server for the suite, loads settings from the file it writes, and builds
 * matching content from the same options and the server's port. All three are static, so
 * StartSample must have succeeded before Site or Catalog dereferences them.
 */
#include "support/sample_suite.h"

#include "support/test_support.h"

namespace bidmoor::test {

void SampleSuite::StartSample(const sample::SampleOptions& options) {
    server_ = std::make_unique<sample::SampleServer>(options);
    ASSERT_TRUE(server_->Start());
    // The directory is removed on return, so the settings are loaded within this function.
    const TempDir dir;
    ASSERT_TRUE(server_->WriteSettings(dir.File("sample.ini")));
    settings_ = std::make_unique<Settings>(Settings::Load(dir.File("sample.ini")));
    content_ = std::make_unique<sample::SampleContent>(options.seed, options.size, server_->Port(),
                                                       options.listingRows);
}

void SampleSuite::TearDownTestSuite() {
    content_.reset();
    settings_.reset();
    server_.reset();
}

void SampleSuite::TearDown() {
    if (server_) {
        server_->ClearFaults();
    }
}

MarketplaceSite SampleSuite::Site(SiteId site) {
    return MarketplaceSite(site, site == SiteId::USA ? settings_->usa : settings_->uk);
}

sample::Site SampleSuite::SampleSite(SiteId site) {
    return site == SiteId::USA ? sample::Site::USA : sample::Site::UK;
}

const sample::SiteCatalog& SampleSuite::Catalog(SiteId site) {
    return content_->Catalog(SampleSite(site));
}

} // namespace bidmoor::test
