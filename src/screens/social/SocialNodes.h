/*
 * Small inline functions that read the player's clan state through the hub's services and change
 * texts and nodes. The clan getters build on one another, from client logic to home to avatar, and
 * a missing link at any step yields null, false, -1 or 0.
 */
#pragma once

// Helpers the clan tab's parts share: texts by index, toasts, the home, and
// node looks (9-grid, touchability).
#include <string>

#include "engine/ui/UIDefs.h"
#include "engine/ui/UINode.h"
#include "engine/ui/UIWidgets.h"
#include "foundation/localisation/Localization.h"
#include "foundation/util/LogicLong.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/client/ClientLogic.h"
#include "logic/home/LogicGameHome.h"
#include "screens/ScreenServices.h"

namespace kv::socialnodes {

inline std::string textByIndex(int32_t index) { return Localization::getTextByIndex(index).c_str(); }

// Replaces each occurrence of key; key must not be empty, since an empty one matches at every
// position.
inline std::string replaced(std::string text, const std::string& key, const std::string& value)
{
    // The search resumes behind the inserted value, so a value that contains the key is not
    // replaced again.
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size())) {
        text.replace(at, key.size(), value);
    }
    return text;
}

// A plain notice: style 1, white, 2 s, fading 0.3 s.
inline void toast(const std::string& text)
{
    ToastRequest request;
    request.style = 1;
    request.text = text;
    request.seconds = 2.0f;
    request.fade = 0.3f;
    screenServices().showToast(request);
}

inline LogicGameHome* home()
{
    ClientLogic* logic = screenServices().clientLogic();
    return logic != nullptr ? logic->getHome() : nullptr;
}

// The player's avatar and clan as the screen's home holds them.
inline const LogicClientAvatar* ownAvatar()
{
    LogicGameHome* game = home();
    return game != nullptr ? game->getAvatar() : nullptr;
}
inline bool inClan()
{
    const LogicClientAvatar* avatar = ownAvatar();
    return avatar != nullptr && avatar->isInAlliance();
}
// -1 without a clan.
inline int32_t clanRole()
{
    const LogicClientAvatar* avatar = ownAvatar();
    return avatar != nullptr && avatar->isInAlliance() ? avatar->getAllianceRole() : -1;
}
// 0 without a clan.
inline int64_t clanId()
{
    const LogicClientAvatar* avatar = ownAvatar();
    const LogicLong* id = avatar != nullptr && avatar->isInAlliance() ? avatar->getAllianceId() : nullptr;
    // The low word goes through uint32_t so its sign bit cannot spread into the high half: high 1
    // and low -1 give 0x1FFFFFFFF.
    return id != nullptr ? (static_cast<int64_t>(id->higherInt) << 32) | static_cast<uint32_t>(id->lowerInt) : 0;
}

// An unknown grid name, or a node of another type, leaves the look as it was.
inline void setGrid(f::UINode* node, const char* grid)
{
    if (auto* nine = dynamic_cast<f::UINodeItem9Grid*>(node)) {
        if (f::Ui::Grid9Def* def = f::Ui::findGrid9(grid)) {
            nine->grid = def;
        }
    }
}

inline void setTouchable(f::UINode* node, bool on)
{
    if (node == nullptr) {
        return;
    }
    if (on) {
        node->flags |= f::UINode::Touchable;
    } else {
        node->flags &= ~f::UINode::Touchable;
    }
}

// Compares definition pointers, not names; a node without a grid matches nothing.
inline bool hasGrid(const f::UINode* node, const char* grid)
{
    const auto* nine = dynamic_cast<const f::UINodeItem9Grid*>(node);
    return nine != nullptr && nine->grid != nullptr && nine->grid == f::Ui::findGrid9(grid);
}

}  // namespace kv::socialnodes
