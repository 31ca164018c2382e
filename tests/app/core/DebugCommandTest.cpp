// The script's debug commands as korvane reads them: a state push and a
// Facebook sign-in with the user picked; anything else is refused with a
// reason before the run starts.
#include "app/core/AppShellHooks.h"

#include <gtest/gtest.h>

namespace {

TEST(DebugCommand, AFacebookSignInTakesOnePlainId)
{
    struct Case {
        const char* text;
        bool read;
        const char* user;
    };
    const Case cases[] = {
        {"facebook-sign-in 100000000000002", true, "100000000000002"},
        {"facebook-sign-in fb-1", true, "fb-1"},
        {"facebook-sign-in", false, ""},
        {"facebook-sign-in a b", false, ""},
        {"facebook-sign-in ../x", false, ""},
        {"facebook-sign-in a&user=b", false, ""},
        {"push 36", false, ""},
    };
    for (const Case& c : cases) {
        std::string user;
        std::string reason;
        EXPECT_EQ(kv::parseDebugFacebookSignIn(c.text, user, reason), c.read) << c.text;
        if (c.read)
            EXPECT_EQ(user, c.user) << c.text;
        else
            EXPECT_FALSE(reason.empty()) << c.text;
    }
    std::string user;
    std::string reason;
    EXPECT_FALSE(kv::parseDebugFacebookSignIn("facebook-sign-in " + std::string(65, 'a'), user, reason));
}

}  // namespace
