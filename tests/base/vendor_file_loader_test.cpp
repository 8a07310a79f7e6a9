#include "base/vendor_file_loader.h"

#include "support/raw_http_server.h"
#include "support/recording_services.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

namespace bidmoor {
namespace {

// A loader that writes down every step of the skeleton it is driven through.
class StepLoader final : public VendorFileLoader {
public:
    StepLoader() : VendorFileLoader("/Steps.txt") {}
    ~StepLoader() override { StopAndWait(); }

    bool begin = true;
    bool throwOnLine = false;
    std::string steps;

protected:
    bool BeginFile() override {
        steps += "begin;";
        return begin;
    }
    void FileLine(std::string_view line) override {
        if (throwOnLine) {
            throw std::bad_alloc();
        }
        steps += "line " + std::string(line) + ";";
    }
    void EndFile() override { steps += "end;"; }
    std::string_view TaskName() const override { return "step loader"; }
};

class VendorFileLoaderTest : public testing::Test {
protected:
    test::RawHttpServer server_{[](const std::string& request) {
        if (request.starts_with("GET /Steps.txt ")) {
            return test::RawReply{test::HttpResponse("one\r\ntwo\nthree"),
                                  test::RawReply::After::Close};
        }
        return test::RawReply{test::HttpResponse("", "404 Not Found"),
                              test::RawReply::After::Close};
    }};
    test::RecordingLoaderServices services_{server_.Url("")};

    void Load(StepLoader& loader, test::RecordingLoaderServices* services) {
        loader.SetServices(services);
        loader.SetLoadTicket(6);
        loader.Start();
        loader.Wait();
    }
};

TEST_F(VendorFileLoaderTest, FetchesTheFileLineByLineThenTellsTheViewsThenReports) {
    StepLoader loader;
    Load(loader, &services_);
    EXPECT_EQ(loader.steps, "begin;line one;line two;line three;end;");
    EXPECT_EQ(services_.finished(), std::vector<LoadTicket>{6});
    EXPECT_FALSE(loader.Failed());
}

TEST_F(VendorFileLoaderTest, NothingToFillFetchesNothingYetReports) {
    StepLoader loader;
    loader.begin = false;
    Load(loader, &services_);
    EXPECT_EQ(loader.steps, "begin;");
    EXPECT_TRUE(server_.Requests().empty());
    EXPECT_EQ(services_.finished(), std::vector<LoadTicket>{6});
}

TEST_F(VendorFileLoaderTest, UnreachableServerGivesNoLineButTheViewsAreTold) {
    test::RecordingLoaderServices unreachable("http://127.0.0.1:" +
                                              std::to_string(test::ClosedPort()));
    StepLoader loader;
    Load(loader, &unreachable);
    EXPECT_EQ(loader.steps, "begin;end;");
    EXPECT_EQ(unreachable.finished(), std::vector<LoadTicket>{6});
}

TEST_F(VendorFileLoaderTest, ALineThatThrowsEndsTheLoadButStillReports) {
    StepLoader loader;
    loader.throwOnLine = true;
    testing::internal::CaptureStderr();
    Load(loader, &services_);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "bidmoor: step loader stopped: out of memory\n");
    EXPECT_EQ(loader.steps, "begin;");
    EXPECT_TRUE(loader.Failed());
    EXPECT_EQ(services_.finished(), std::vector<LoadTicket>{6});
}

TEST_F(VendorFileLoaderTest, WithoutServicesNothingHappens) {
    StepLoader loader;
    Load(loader, nullptr);
    EXPECT_EQ(loader.steps, "");
    EXPECT_TRUE(loader.Finished());
}

} // namespace
} // namespace bidmoor
