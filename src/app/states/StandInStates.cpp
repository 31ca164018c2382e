#include "app/states/StandInStates.h"

#include "engine/gfx/Draw2D.h"
#include "app/flow/StateGameMatchMake.h"
#include "engine/gfx/GfxState.h"
#include "engine/ui/UILayoutLoader.h"
#include "engine/ui/UINode.h"
#include "engine/ui/UIWidgets.h"
#include "engine/ui/state/StateMachine.h"
#include "foundation/localisation/Localization.h"
#include "foundation/text/String.h"
#include "platform/device/DeviceProfile.h"

namespace kv {

const char* textureBuildName(int32_t textureFormats)
{
    // The first format the device decodes names the build it needs.
    static const struct {
        int32_t bit;
        const char* name;
    } builds[] = {{0x40000, "ETC2 (-700XXXXXX.apk)"},
                  {0x800, "DXT (-600XXXXXX.apk)"},
                  {0x8000, "PVRTC (500XXXXXX.apk)"},
                  {0x40, "ATC (400XXXXXX.apk)"}};
    for (const auto& build : builds) {
        if ((textureFormats & build.bit) != 0) {
            return build.name;
        }
    }
    return "RGBA NoCompr (-300XXXXXX.apk)";
}

std::string missingTexturePackText(int32_t textureFormats)
{
    // A plain replacement, not a format: the text comes from a language pack.
    std::string text = Localization::getTextByIndex(StandInWaitState::ErrorTextIndex).c_str();
    const std::string name = textureBuildName(textureFormats);
    for (size_t at = text.find("%s"); at != std::string::npos; at = text.find("%s", at + name.size())) {
        text.replace(at, 2, name);
    }
    return text;
}

StandInState::StandInState(int32_t id, const char* className) : m_id(id), m_className(className) {}

StandInState::~StandInState() { releaseLayout(); }

bool StandInState::loadLayout(const char* path)
{
    releaseLayout();
    auto* root = new f::UINode();
    if (!f::UILayoutLoader::loadFile(path, root, false)) {
        f::UINode::deleteTree(root);
        return false;
    }
    // A screen root: sized to the UI screen wherever it is drawn or touched,
    // so the layout's relative sizes and alignments have an area.
    root->nameHash = f::UINode::ROOT_HASH;
    m_layoutRoot = root;
    setRootNode(root);
    return true;
}

void StandInState::releaseLayout()
{
    if (m_layoutRoot == nullptr) {
        return;
    }
    setRootNode(nullptr);
    f::UINode::deleteTree(m_layoutRoot);
    m_layoutRoot = nullptr;
}

void StandInState::note(std::string call) { m_calls.push_back(std::move(call)); }

void StandInState::clearCalls()
{
    m_calls.clear();
    m_updates = 0;
    m_renders = 0;
}

void StandInState::enter(bool resumed) { note(resumed ? "enter 1" : "enter 0"); }
void StandInState::exit(bool removed) { note(removed ? "exit 1" : "exit 0"); }
void StandInState::willEnter(int32_t flag) { note("willEnter " + std::to_string(flag)); }
void StandInState::load() { note("load"); }
void StandInState::unload() { note("unload"); }
void StandInState::update(float) { ++m_updates; }
void StandInState::render()
{
    ++m_renders;
    // A stand-in with a layout (the hub, the wait screen) shows it.
    if (m_layoutRoot != nullptr) {
        f::Draw2D::begin(13, f::g_screenMetrics.uiScale);
        f::UINode::render(m_layoutRoot, f::Matrix4::identity(), 1.0f, 1.0f, 1.0f, 1.0f);
        f::Draw2D::end();
    }
}
void StandInState::onPause() { note("onPause"); }
void StandInState::onResume() { note("onResume"); }
void StandInState::onBack() { note("onBack"); }

void StandInState::touchDown(int32_t id, int32_t x, int32_t y, float)
{
    note("touchDown " + std::to_string(id) + " " + std::to_string(x) + " " + std::to_string(y));
}

void StandInState::touchUp(int32_t id, int32_t x, int32_t y)
{
    note("touchUp " + std::to_string(id) + " " + std::to_string(x) + " " + std::to_string(y));
}

void StandInState::touchMove(int32_t id, int32_t x, int32_t y, int32_t dx, int32_t dy, float)
{
    note("touchMove " + std::to_string(id) + " " + std::to_string(x) + " " + std::to_string(y) + " " +
         std::to_string(dx) + " " + std::to_string(dy));
}

void StandInState::buttonInput(int32_t button, int32_t state)
{
    note("buttonInput " + std::to_string(button) + " " + std::to_string(state));
}

void StandInState::keyInput(int32_t key) { note("keyInput " + std::to_string(key)); }

void StandInHubState::touchUp(int32_t id, int32_t x, int32_t y)
{
    StandInState::touchUp(id, x, y);
    const int32_t height = f::g_screenMetrics.pixelHeight;
    if (height > 0 && y >= height / 2) {
        pressBattle();
    }
}

void StandInHubState::pressBattle()
{
    // Taps during a transition are ignored, as on every screen.
    if (!f::StateMachine::isTransitioning()) {
        StateGameMatchMake::open(BattleModeId, BattleGameType);
    }
}

void StandInResultsState::enter(bool resumed)
{
    StandInState::enter(resumed);
    m_shown = 0.0f;
    m_leaving = false;
}

void StandInResultsState::update(float dt)
{
    StandInState::update(dt);
    m_shown += dt;
    if (!m_leaving && m_shown >= ShownSeconds && f::StateMachine::topStateId() == Id &&
        !f::StateMachine::isTransitioning() && f::StateMachine::stackCount() > 1) {
        m_leaving = true;
        f::StateMachine::requestPop();
    }
}

void StandInHubState::load()
{
    StandInState::load();
    loadLayout(Layout);
}

void StandInHubState::unload()
{
    StandInState::unload();
    releaseLayout();
}

void StateGameCheat::load()
{
    StandInState::load();
    loadLayout(Layout);
}

void StateGameCheat::unload()
{
    StandInState::unload();
    releaseLayout();
}

void StandInWaitState::setMode(int32_t mode)
{
    m_mode = mode;
    if (mode != 1 || !loadLayout(ErrorLayout)) {
        return;
    }
    if (auto* text = dynamic_cast<f::UINodeItemTextArea*>(rootNode()->findChild("TEXT", false))) {
        text->setText(missingTexturePackText(f::DeviceProfile::textureFormats));
    }
}

void StandInWaitState::unload()
{
    StandInState::unload();
    releaseLayout();
}

}  // namespace kv
