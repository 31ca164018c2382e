// A hub tab screen on a client logic at home (the played-in sample home):
// its page's layout from the packs, a 1334 x 750 screen, recording screen
// services and a UI host whose clocks the test sets; the hub's refresh word
// starts and ends clear.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/ui/UILayoutLoader.h"
#include "engine/ui/UINode.h"
#include "online/web/WebProfile.h"
#include "screens/ScreenServices.h"
#include "support/logic/ClientLogicFixture.h"
#include "support/ui/RecordingUIHost.h"

namespace uitest {

template <class Screen>
class HubScreenTest : public clienttest::ClientLogicTest {
protected:
    HubScreenTest(const char* layout, const char* pageName) : m_layout(layout), m_pageName(pageName) {}
    void SetUp() override
    {
        clienttest::ClientLogicTest::SetUp();
        if (HasFatalFailure())
            return;
        f::setScreenSize(1334, 750, 1.0f);
        kv::webProfile().flags = 0;
        services.logic = &logic;
        kv::setScreenServices(&services);
        f::setUIHost(&host);
        std::string error;
        ASSERT_TRUE(f::UILayoutLoader::loadFile(m_layout, &root, true, &error)) << error;
        page = root.findChild(m_pageName, true);
        ASSERT_NE(page, nullptr);
        screen = std::make_unique<Screen>();
        screen->loadIntoParent(page, 1.0f);
    }
    void TearDown() override
    {
        if (screen != nullptr)
            screen->unload();
        screen.reset();
        root.removeAllChildren(true, true);
        f::UINode::processDeferred();
        f::setUIHost(nullptr);
        kv::setScreenServices(nullptr);
        kv::webProfile().flags = 0;
        clienttest::ClientLogicTest::TearDown();
    }
    void frames(int count, float dt = 1.0f / 60.0f)
    {
        for (int i = 0; i < count; ++i)
            screen->update(dt);
    }

    kv::RecordingScreenServices services;
    RecordingUIHost host;
    f::UINode root;
    f::UINode* page = nullptr;
    std::unique_ptr<Screen> screen;

private:
    const char* m_layout;
    const char* m_pageName;
};

}  // namespace uitest
