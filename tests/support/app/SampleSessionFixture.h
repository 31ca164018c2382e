#pragma once

// A session against the in-process peer, with the battle data and the sample
// tables loaded once per suite (what every client-side online test needs).

#include "protocol/session/SessionTestSupport.h"
#include "support/HeadlessDataFixture.h"
#include "support/StaticDataFixture.h"

class SampleSessionFixture : public session_test::SessionFixture {
protected:
    static void SetUpTestSuite()
    {
        headlessdata::load();
        ASSERT_TRUE(statictest::loadSample());
    }
    static void TearDownTestSuite() { headlessdata::release(); }
};
