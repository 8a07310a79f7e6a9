/*
 * Checks how the result of an export is turned into the message for the user. The results are
 * built by hand, so no file is written: a table pairs each with the expected text and title, and
 * one parameterised test compares them. The Ok button is the same for all outcomes and is checked
 * in the test body.
 */
#include "export/export_message.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace bidmoor {
namespace {

struct OutcomeCase {
    const char* name;
    ExportResult result;
    const char* text;
    const char* title;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const OutcomeCase& c, std::ostream* os) {
    *os << c.name;
}

class ExportMessage : public ::testing::TestWithParam<OutcomeCase> {};

TEST_P(ExportMessage, IsToldInOneMessage) {
    const Message message = ExportOutcomeMessage(GetParam().result);
    EXPECT_EQ(message.text, GetParam().text);
    EXPECT_EQ(message.title, GetParam().title);
    EXPECT_EQ(message.buttons, MessageButtons::Ok);
}

// A reason from the system follows a colon; without one the sentence ends after the file name. For
// an unknown extension the error text "no export form" is left out and the accepted extensions are
// named instead.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExportMessage,
    ::testing::Values(
        OutcomeCase{"Written",
                    {ExportOutcome::Written, "/tmp/report.txt", ""},
                    "List Has Been Successfully Exported.",
                    "Bidmoor"},
        OutcomeCase{"UnknownExtension",
                    {ExportOutcome::UnknownExtension, "/tmp/report.doc", "no export form"},
                    "The list was not exported: the name /tmp/report.doc ends in no known "
                    "extension. Use .html or .txt.",
                    "Bidmoor Error"},
        OutcomeCase{"CannotCreateWithTheSystemsReason",
                    {ExportOutcome::CannotCreate, "/none/report.txt", "No such file or directory"},
                    "The list could not be written to /none/report.txt: No such file or directory",
                    "Bidmoor Error"},
        OutcomeCase{"WriteFailedWithoutAReason",
                    {ExportOutcome::WriteFailed, "/full/report.html", ""},
                    "The list could not be written to /full/report.html.",
                    "Bidmoor Error"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace bidmoor
