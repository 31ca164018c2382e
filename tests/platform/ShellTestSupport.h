/*
 * Supplies a recording application object and a gtest fixture for tests that drive the shell. The
 * application writes each call it receives as one line of text into a list it borrows, so a test
 * compares plain strings in call order. The fixture points file output at a temporary folder and
 * puts process-wide shell state back to known values in SetUp and again in TearDown, because that
 * state outlives a single test. A fixture that derives from it has to call both base methods
 * itself.
 */
#pragma once

#include "foundation/system/File.h"
#include "platform/device/DeviceProfile.h"
#include "platform/device/SystemVersion.h"
#include "platform/services/Platform.h"
#include "platform/shell/AppDelegate.h"
#include "platform/shell/AppInterface.h"
#include "platform/shell/RecordingShellHooks.h"
#include "platform/shell/RootViewController.h"
#include "platform/sink/JsonLinesSink.h"

#include <json/json.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace kvshelltest {

// An application object that notes its calls (into the hooks' list, so one
// list shows the whole order) and registers as the touch sink in init, as the
// real one does.
class RecordingApp : public f::AppInterface {
public:
    // The list is held by reference and has to outlive this object, since even the destructor
    // appends to it. Without a touch table, init and deinit are still noted but no sink is set.
    explicit RecordingApp(std::vector<std::string>& calls, f::TouchTable* touches = nullptr)
        : m_calls(calls), m_touches(touches) {}
    ~RecordingApp() override { m_calls.emplace_back("app destroyed"); }

    void init() override {
        m_calls.emplace_back("app init");
        if (m_touches)
            m_touches->setSink(this);
    }
    void deinit() override {
        m_calls.emplace_back("app deinit");
        if (m_touches)
            m_touches->setSink(nullptr);
    }
    // std::to_string prints floating-point values with six decimals, so a pressure of 0.5 reads
    // "0.500000" in the expected lines.
    void update() override { m_calls.push_back("app update " + std::to_string(f::frameDeltaTime)); }
    void render() override { m_calls.emplace_back("app render"); }
    void touchBegan(int id, int x, int y, float pressure) override {
        m_calls.push_back("touchBegan " + std::to_string(id) + " " + std::to_string(x) + " " + std::to_string(y) +
                          " " + std::to_string(pressure));
    }
    void touchEnded(int id, int x, int y) override {
        m_calls.push_back("touchEnded " + std::to_string(id) + " " + std::to_string(x) + " " + std::to_string(y));
    }
    void touchMoved(int id, int x, int y, int dx, int dy, float pressure) override {
        m_calls.push_back("touchMoved " + std::to_string(id) + " " + std::to_string(x) + " " + std::to_string(y) +
                          " " + std::to_string(dx) + " " + std::to_string(dy) + " " + std::to_string(pressure));
    }
    void onAppStateChanged(int state) override { m_calls.push_back("app state " + std::to_string(state)); }
    void keyEvent(const char* name, bool down) override {
        m_calls.push_back(std::string("key ") + name + (down ? " down" : " up"));
    }

private:
    std::vector<std::string>& m_calls;
    f::TouchTable* m_touches;
};

// A fresh temporary folder for the sinks and the data home, recording hooks
// installed, the profile, the platform state and the version back to their
// start values; all undone at the end.
class ShellEnvironment : public ::testing::Test {
protected:
    f::RecordingShellHooks hooks;
    std::string folder;

    void SetUp() override {
        // mkdtemp replaces the six X characters in place, so the pattern has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/kv_shell_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        f::JsonLinesSink::setFolder(folder + "/sinks");
        f::File::setUserDirectories((folder + "/data").c_str(), (folder + "/cache").c_str());
        f::setShellHooks(&hooks);
        f::DeviceProfile::reset();
        f::setSystemVersion("14.0");
        f::Platform::reset();
        f::RootViewController::resetFlags();
        f::AppDelegate::consumeDeviceToken();
    }

    void TearDown() override {
        // The application is detached first, while the recording hooks are still installed and the
        // folder still exists.
        f::AppDelegate::setApp(nullptr);
        f::setShellHooks(nullptr);
        f::JsonLinesSink::setFolder("");
        f::File::setUserDirectories(nullptr, nullptr);
        f::DeviceProfile::reset();
        f::setSystemVersion("14.0");
        f::Platform::reset();
        f::RootViewController::resetFlags();
        // With the error code overload, a failed removal is ignored and does not throw out of
        // TearDown.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    // The records of one sink file, in order.
    std::vector<Json::Value> sinkRecords(const std::string& name) const {
        // A file that cannot be opened gives an empty list, because the first getline already
        // fails.
        std::vector<Json::Value> out;
        std::ifstream in(folder + "/sinks/" + name);
        std::string line;
        Json::CharReaderBuilder builder;
        while (std::getline(in, line)) {
            Json::Value value;
            std::string errors;
            std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
            // A line that is not valid JSON, an empty one included, fails the test but still adds
            // a value, so indexes keep matching line numbers.
            EXPECT_TRUE(reader->parse(line.data(), line.data() + line.size(), &value, &errors)) << line;
            out.push_back(value);
        }
        return out;
    }
};

}  // namespace kvshelltest
