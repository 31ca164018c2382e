/*
 * Checks that the application's error record passes each message straight to an observer and
 * stores nothing itself. The fixture registers record with a pointer to its own vector, so every
 * reported message lands in reports, where the tests read kind and text back. The record is one
 * shared instance, so the observer has to be detached after each test.
 */
#include "foundation/system/AppError.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Report {
    int kind;
    std::string text;
};

void record(int kind, const char* text, void* context)
{
    // The context is the vector given to setObserver, so the cast must match the type of reports.
    // The text is copied into a std::string and does not depend on the caller's pointer
    // afterwards.
    static_cast<std::vector<Report>*>(context)->push_back({ kind, text });
}

// Watches the application's record for the length of one test.
class AppErrorTest : public ::testing::Test {
protected:
    void SetUp() override { f::AppError::instance().setObserver(&record, &reports); }
    // Without this the shared record would keep a pointer to a vector that dies with the fixture.
    void TearDown() override { f::AppError::instance().setObserver(nullptr, nullptr); }

    static void expectEmpty(f::AppError& error)
    {
        // Both lists are read under the record's lock, and each lock needs the unlock below;
        // EXPECT does not return early, so it is reached even on failure.
        error.lock();
        EXPECT_TRUE(error.getErrors().empty());
        EXPECT_TRUE(error.getLog().empty());
        error.unlock();
    }

    std::vector<Report> reports;
};

TEST_F(AppErrorTest, FormatJoinsMessageAndDetailWithLineFeed)
{
    struct Case {
        const char* message;
        const char* detail;
        const char* expected;
    };
    const Case cases[] = {
        { "Cannot open:", "/world/level/a.bin", "Cannot open:\n/world/level/a.bin" },
        { "Cannot open:", "", "Cannot open:\n" },
        { "", "x", "\nx" },
        { nullptr, nullptr, "\n" },
        { "File not found: ", "/logic/story.json", "File not found: \n/logic/story.json" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(f::formatErrorDetail(c.message, c.detail), c.expected);
}

TEST_F(AppErrorTest, ReportErrorDetailHandsTextToRecordAsError)
{
    f::reportErrorDetail("Cannot open:", "mesh/tower.bin");
    f::reportErrorDetail("Cannot open:", "");
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].kind, 0);
    EXPECT_EQ(reports[0].text, "Cannot open:\nmesh/tower.bin");
    EXPECT_EQ(reports[1].kind, 0);
    EXPECT_EQ(reports[1].text, "Cannot open:\n");
    expectEmpty(f::AppError::instance());
}

TEST_F(AppErrorTest, AddMessageKeepsNothing)
{
    f::AppError& error = f::AppError::instance();
    for (int i = 0; i < 100; ++i)
        error.addMessage(i & 1, "MESSAGE NOT HANDLED");
    error.addMessage(0, nullptr);
    // 100 loop messages plus the null one make 101; kinds alternate 0, 1, so reports[1] has kind
    // 1.
    EXPECT_EQ(reports.size(), 101u);
    EXPECT_EQ(reports[1].kind, 1);
    EXPECT_EQ(reports[100].text, "");
    expectEmpty(error);
    EXPECT_EQ(error.getLogTimer(), 0.0f);
}

TEST_F(AppErrorTest, ClearEmptiesOneList)
{
    f::AppError local;
    local.getErrors().push_back({ 1, "a" });
    local.getLog().push_back({ 2, "b" });
    local.clear(local.getErrors());
    EXPECT_TRUE(local.getErrors().empty());
    EXPECT_EQ(local.getLog().size(), 1u);
    // The destructor clears what is left.
}

TEST_F(AppErrorTest, InstanceIsOneRecord)
{
    EXPECT_EQ(&f::AppError::instance(), &f::AppError::instance());
}

} // namespace
