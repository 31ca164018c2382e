#pragma once

// Helpers the challenges and replays tabs share: numbered texts, the
// replacement of a placeholder, the player's home, sprite frames and
// button listeners.
#include <string>

#include "engine/ui/UINode.h"
#include "engine/ui/UIWidgets.h"
#include "foundation/localisation/Localization.h"
#include "logic/client/ClientLogic.h"
#include "screens/ScreenServices.h"

class LogicGameHome;

namespace kv::screennodes {

inline std::string textByIndex(int32_t index) { return Localization::getTextByIndex(index).c_str(); }

inline std::string replacedAll(std::string text, const std::string& key, const std::string& value)
{
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size())) {
        text.replace(at, key.size(), value);
    }
    return text;
}

inline LogicGameHome* gameHome()
{
    ClientLogic* logic = screenServices().clientLogic();
    return logic != nullptr ? logic->getHome() : nullptr;
}

inline void setFrame(f::UINode* node, int32_t frame)
{
    if (auto* sprite = dynamic_cast<f::UINodeItemSprite*>(node)) {
        sprite->frame = frame;
    }
}

// A tap handler of owner on node, replacing one already there.
template <class Owner>
void attach(f::UINode* node, Owner* owner, void (Owner::*method)(f::UINode*, int32_t, void*))
{
    if (node != nullptr) {
        node->flags |= f::UINode::Touchable;
        node->setListener(new f::UIFunctor<Owner>(owner, method));
    }
}

}  // namespace kv::screennodes
