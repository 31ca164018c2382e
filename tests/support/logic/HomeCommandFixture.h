#pragma once

// A played-in home for command tests, and a run that checks the command
// contract: a refused command, or one run without the apply bit, leaves the
// home and the avatar byte-identical.

#include "support/HomeFixture.h"
#include "support/ScriptedHome.h"
#include "support/logic/CommandTestSupport.h"

#include "logic/commands/LogicCommand.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace commandtest {

class ScriptedHomeTest : public hometest::HomeTest {
protected:
    void SetUp() override
    {
        hometest::HomeTest::SetUp();
        ASSERT_TRUE(hometest::scriptHome(*home, *avatar));
    }

    // Home and avatar bytes together.
    std::vector<uint8_t> state()
    {
        std::vector<uint8_t> bytes = hometest::encodeHome(*home).bytes;
        ByteStream stream(64);
        avatar->encode(stream);
        const std::vector<uint8_t> more = bytesOf(stream);
        bytes.insert(bytes.end(), more.begin(), more.end());
        return bytes;
    }

    int32_t run(LogicCommand& command, LogicRealtimeListener* level, int32_t mode = LogicCommand::MODE_EXECUTE)
    {
        const std::vector<uint8_t> before = state();
        const int32_t code = command.execute(level, mode);
        if (code != 0 || !LogicCommand::isApplying(mode)) {
            EXPECT_EQ(state(), before) << "type " << command.getCommandType() << " code " << code;
        }
        return code;
    }
    int32_t run(LogicCommand& command, int32_t mode = LogicCommand::MODE_EXECUTE)
    {
        return run(command, home.get(), mode);
    }
};

} // namespace commandtest
