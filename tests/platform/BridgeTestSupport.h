#pragma once

// The shell fixture expects the touch table declared before it.
#include "platform/shell/TouchTable.h"

#include "ShellTestSupport.h"

#include "platform/identity/Application.h"
#include "platform/sink/PlatformLog.h"
#include "platform/store/DeferredCalls.h"
#include "platform/support/PlatformSupport.h"

#include <string>
#include <vector>

namespace kvbridgetest {

// The shell's temporary folders plus the platform log captured, the deferred
// calls, the identity and the support bridge back to their start state.
class BridgeEnvironment : public kvshelltest::ShellEnvironment {
protected:
    std::vector<std::string> systemLines;
    std::vector<std::string> warnings;

    void SetUp() override {
        kvshelltest::ShellEnvironment::SetUp();
        f::DeferredCalls::clear();
        Application::resetForTests();
        f::PlatformSupport::reset();
        f::PlatformLog::setObserver([this](f::PlatformLog::Level level, const std::string& line) {
            (level == f::PlatformLog::Level::Warning ? warnings : systemLines).push_back(line);
        });
    }

    void TearDown() override {
        f::DeferredCalls::clear();
        f::PlatformLog::setObserver(nullptr);
        f::PlatformSupport::setClient(nullptr);
        f::PlatformSupport::reset();
        Application::resetForTests();
        kvshelltest::ShellEnvironment::TearDown();
    }

    // Runs deferred calls until none is left (bounded).
    void pump() {
        for (int i = 0; i < 20 && f::DeferredCalls::pending() > 0; ++i)
            f::DeferredCalls::run();
    }

    std::string dataHome() const { return folder + "/data"; }

    int countLines(const std::vector<std::string>& lines, const std::string& text) const {
        int n = 0;
        for (const std::string& line : lines)
            n += line.find(text) != std::string::npos;
        return n;
    }

    static std::string readFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    static void writeFile(const std::string& path, const std::string& bytes) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }
};

}  // namespace kvbridgetest
