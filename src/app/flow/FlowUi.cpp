/*
 * Wraps the interface library for the flow states: makes a root, fills it from a layout file,
 * finds nodes in it by name, then reads, writes and draws them. Lookups and text calls accept
 * null, so a layout without some node needs no extra checks in its state.
 */
#include "app/flow/FlowUi.h"

#include "engine/gfx/Camera.h"
#include "engine/gfx/Draw2D.h"
#include "engine/gfx/GfxState.h"
#include "engine/ui/UILayoutLoader.h"
#include "engine/ui/UINode.h"
#include "engine/ui/UIWidgets.h"
#include "foundation/system/AppError.h"

namespace kv::flowui {

f::UINode* makeScreenRoot()
{
    auto* root = new f::UINode();
    root->setName("4294967295");
    root->w = f::g_screenMetrics.uiWidth;
    root->h = f::g_screenMetrics.uiHeight;
    return root;
}

bool loadLayout(f::UINode* parent, const char* path)
{
    std::string error;
    if (f::UILayoutLoader::loadFile(path, parent, true, &error)) {
        return true;
    }
    const std::string text = std::string("Layout not loaded: ") + path + " (" + error + ")";
    f::AppError::instance().addMessage(f::AppError::KindError, text.c_str());
    return false;
}

f::UINode* bind(const f::UINode* root, const char* name)
{
    // A null root gives null, so a lookup inside a node that was itself not found needs no check.
    return root != nullptr ? root->findChild(name, true) : nullptr;
}

void setVisible(f::UINode* node, bool visible) { f::UINode::setShown(node, visible); }

// Reads the node's own flag only; a hidden parent does not count.
bool isVisible(const f::UINode* node) { return node != nullptr && (node->flags & f::UINode::Hidden) == 0; }

void setText(f::UINode* node, const std::string& text)
{
    // Null or another kind of node fails both casts and nothing happens.
    if (auto* item = dynamic_cast<f::UINodeItemText*>(node)) {
        item->setText(text);
    } else if (auto* area = dynamic_cast<f::UINodeItemTextArea*>(node)) {
        area->setText(text);
    }
}

std::string textOf(const f::UINode* node)
{
    if (const auto* item = dynamic_cast<const f::UINodeItemText*>(node)) {
        return item->text;
    }
    if (const auto* area = dynamic_cast<const f::UINodeItemTextArea*>(node)) {
        return area->text;
    }
    return {};
}

void drawTree(f::UINode* root)
{
    if (root == nullptr) {
        return;
    }
    f::Draw2D::begin(13, f::g_screenMetrics.uiScale);
    f::UINode::render(root, f::Matrix4::identity(), 1.0f, 1.0f, 1.0f, 1.0f);
    f::Draw2D::end();
}

std::string groupDigits(int64_t value)
{
    const bool negative = value < 0;
    // Negating as unsigned also works for the smallest int64_t, whose magnitude no signed value
    // can hold.
    const uint64_t magnitude = negative ? 0u - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    std::string digits = std::to_string(magnitude);
    std::string out;
    const size_t lead = digits.size() % 3;
    for (size_t i = 0; i < digits.size(); ++i) {
        // 12345 has lead 2, so the space goes before index 2; with lead 0 the test on i keeps one
        // off the front.
        if (i != 0 && (i + 3 - lead) % 3 == 0) {
            out.push_back(' ');
        }
        out.push_back(digits[i]);
    }
    return negative ? "-" + out : out;
}

}  // namespace kv::flowui
