// Layout texts from the fuzzer: any text builds its nodes or is refused
// without throwing, a refused one adds nothing, and every built tree is
// consistent (each child's parent is the node listing it).
#include "engine/ui/UIDefs.h"
#include "engine/ui/UILayoutLoader.h"
#include "engine/ui/UINode.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

size_t checkTree(const f::UINode* node)
{
    size_t count = 1;
    for (const f::UINode* c : node->getChildren()) {
        if (c->getParent() != node || c->getType() < 0 || c->getType() >= f::UINode::TYPE_COUNT) {
            std::abort();
        }
        count += checkTree(c);
    }
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool defsReady = false;
    if (!defsReady) {
        f::Ui::initDefs();
        const float white[4] = {1, 1, 1, 1};
        f::Ui::addColor("White", white);
        f::Ui::addTextDef("Small", nullptr, 0.25f, white, 0);
        f::Ui::addAtlas("System", nullptr, "");
        defsReady = true;
    }
    f::UINode parent;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const bool loaded = f::UILayoutLoader::loadText(text, &parent, false);
    if (!loaded && !parent.getChildren().empty()) {
        std::abort();
    }
    if (checkTree(&parent) > static_cast<size_t>(f::UILayoutLoader::MAX_NODES) + 1) {
        std::abort();
    }
    return 0;
}
