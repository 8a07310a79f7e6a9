#pragma once
// One sample marketplace on loopback for a whole suite: the server, the settings read from the
// file it writes, and the content it serves, from which a test works out what a page holds.

#include "marketplace/marketplace_site.h"
#include "marketplace/settings.h"
#include "sample_content.h"
#include "sample_server.h"

#include <gtest/gtest.h>

#include <memory>

namespace bidmoor::test {

class SampleSuite : public ::testing::Test {
protected:
    // A suite that needs other options has its own SetUpTestSuite calling StartSample.
    static void SetUpTestSuite() { StartSample({}); }
    static void StartSample(const sample::SampleOptions& options);
    static void TearDownTestSuite();
    // A fault one test sets is gone for the next.
    void TearDown() override;

    static MarketplaceSite Site(SiteId site);
    static sample::Site SampleSite(SiteId site);
    static const sample::SiteCatalog& Catalog(SiteId site);

    static inline std::unique_ptr<sample::SampleServer> server_;
    static inline std::unique_ptr<Settings> settings_;
    static inline std::unique_ptr<sample::SampleContent> content_;
};

} // namespace bidmoor::test
