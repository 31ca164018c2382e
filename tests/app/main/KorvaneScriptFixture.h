#pragma once
// A korvane run on a fixture account, driven by a script, with its pictures
// compared to goldens. KV_KEEP_SHOTS=DIR keeps the output and the pictures.
#include "support/app/GamePeerFixture.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "app/main/KorvaneProcess.h"
#include "support/app/AccountFixtures.h"
#include "support/gfx/GoldenImage.h"

namespace kvtest {

// The lines appear in the run's output in this order, after the hub first
// showed.
inline void expectInOrder(const std::string& output, std::initializer_list<const char*> lines)
{
    size_t at = output.find("state: kv::StateMain (0)");
    for (const char* line : lines) {
        ASSERT_NE(at, std::string::npos) << output;
        at = output.find(line, at);
        EXPECT_NE(at, std::string::npos) << line << " in order\n" << output;
    }
}

// A look tour's size: the kinds of look line that fail at it, and the
// faults still known there ("picture|kind": screens not yet mended).
struct LookSize {
    int width, height;
    std::vector<std::string> faults;
    std::vector<std::string> known;
};

class KorvaneScriptFixture : public gamepeer::GamePeerFixture {
protected:
    struct Run {
        int exitCode = -1;
        std::string output;
    };
    // A picture at a frame of the script's clock (the frames its waits held
    // not counted), as --screenshot-at takes it.
    static std::string frameShot(const std::string& name, int frame)
    {
        return name + ":script:" + std::to_string(frame);
    }
    // The fixture's account (0-1), then korvane at 667 x height with the
    // script, the extra arguments and the pictures.
    Run runScript(const std::string& fixture, const std::string& script, const std::vector<std::string>& extra,
                  const std::vector<std::string>& shots, int minutes = 3, int height = 375)
    {
        const std::string documents = m_home + "/korvane";
        std::filesystem::create_directories(documents);
        f::File::setUserDirectories(documents.c_str(), documents.c_str());
        const accountfixtures::Written written = accountfixtures::writeAccountFile(fixture, documents + "/server", 1);
        f::File::setUserDirectories(m_home.c_str(), m_home.c_str());
        EXPECT_TRUE(written.ok) << written.refusal;
        std::vector<std::string> arguments = {"--width", "667", "--height", std::to_string(height), "--script", script,
                                              "--screenshot-dir", m_home};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        for (const std::string& shot : shots) {
            arguments.push_back("--screenshot-at");
            arguments.push_back(shot);
        }
        KorvaneProcess korvane;
        Run out;
        if (!korvane.start(arguments, m_home, m_home + "/korvane.log"))
            return out;
        out.exitCode = korvane.wait(std::chrono::minutes(minutes));
        out.output = korvane.output();
        if (const char* keep = std::getenv("KV_KEEP_SHOTS")) {
            std::ofstream(std::string(keep) + "/" + fixture + ".log") << out.output;
            // Every picture of the run, also those of a run that stopped early.
            for (const auto& entry : std::filesystem::directory_iterator(m_home))
                if (entry.path().extension() == ".png")
                    std::filesystem::copy_file(entry.path(), std::string(keep) + "/" + entry.path().filename().string(),
                                               std::filesystem::copy_options::overwrite_existing);
        }
        return out;
    }
    // Every picture taken; no look fault of the size's kinds outside its
    // known list; no missing text (a text id or "Text N" where a player
    // reads words).
    void expectLooksRead(const LookSize& size, const Run& run, const std::vector<std::string>& shots)
    {
        const char* keep = std::getenv("KV_KEEP_SHOTS");
        for (const std::string& shot : shots) {
            const std::string name = shot.substr(0, shot.find(':'));
            EXPECT_NE(run.output.find("/" + name + ".png (smallest text"), std::string::npos) << name << "\n"
                                                                                               << run.output;
            if (keep != nullptr && std::filesystem::exists(m_home + "/" + name + ".png"))
                std::filesystem::copy_file(m_home + "/" + name + ".png",
                                           std::string(keep) + "/" + std::to_string(size.width) + "_" + name + ".png",
                                           std::filesystem::copy_options::overwrite_existing);
        }
        std::string faults;
        std::string missing;
        size_t start = 0;
        while (start < run.output.size()) {
            size_t end = run.output.find('\n', start);
            if (end == std::string::npos)
                end = run.output.size();
            const std::string line = run.output.substr(start, end - start);
            start = end + 1;
            if (line.rfind("Missing text: ", 0) == 0)
                missing += line + "\n";
            if (line.rfind("look: ", 0) != 0)
                continue;
            const std::string picture = line.substr(6, line.find(':', 6) - 6);
            for (const std::string& kind : size.faults) {
                const bool known =
                    std::find(size.known.begin(), size.known.end(), picture + "|" + kind) != size.known.end();
                if (line.find(kind) != std::string::npos && !known)
                    faults += line + "\n";
            }
        }
        EXPECT_TRUE(faults.empty()) << size.width << " x " << size.height << ":\n" << faults;
        EXPECT_TRUE(missing.empty()) << size.width << " x " << size.height << ":\n" << missing;
    }
    // The run's picture against app/main/golden/FOLDER/NAME.png. The hub's
    // road moves behind its popups at the pace of the machine's frames: a
    // few pixels of it may differ.
    void expectGolden(const std::string& folder, const std::string& name)
    {
        f::ImageBuffer image;
        ASSERT_TRUE(readRgbaPng(m_home + "/" + name + ".png", image)) << name;
        if (const char* keep = std::getenv("KV_KEEP_SHOTS"))
            std::filesystem::copy_file(m_home + "/" + name + ".png", std::string(keep) + "/" + name + ".png",
                                       std::filesystem::copy_options::overwrite_existing);
        EXPECT_TRUE(matchesGolden(image, "app/main/golden/" + folder + "/" + name + ".png", GoldenTolerance{12, 0.05}))
            << name;
    }
};

}  // namespace kvtest
