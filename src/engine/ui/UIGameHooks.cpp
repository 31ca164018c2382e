#include "engine/ui/UIGameHooks.h"

#include "engine/ui/UIHost.h"
#include "engine/ui/UINode.h"
#include "foundation/localisation/Localization.h"
#include "foundation/text/String.h"

namespace kv {

f::UINode* findNodeInGameState(const char* name, int32_t stateId)
{
    // Only the hub, card info, results and battle screens are looked in.
    if (stateId != 0 && stateId != 1 && stateId != 28 && stateId != 45) {
        return nullptr;
    }
    f::UINode* root = f::uiHost().stateRoot(stateId);
    return root != nullptr ? root->findChild(name, true) : nullptr;
}

void showIngameHintText(int32_t textIndex)
{
    const auto& text = Localization::getTextByIndex(textIndex);
    f::uiHost().showSpeechText(text.c_str(), 4.0f);
}

}  // namespace kv
