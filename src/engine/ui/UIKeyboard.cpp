/*
 * Runs text entry in one of two ways: an on-screen keyboard built from a layout file, or a
 * node-less layer that goes with the platform's own text input. The typed text lives in textNode
 * when there is one and in m_text otherwise, and typedText() picks between them. Edits go to
 * screenListener as they happen. Closing takes a snapshot of the text, plays the closing animation
 * if the layer is in an animation list, and ends in finish(), which reports the final text once.
 */
#include "engine/ui/UIKeyboard.h"

#include <cstring>

#include "engine/gfx/BitmapFont.h"
#include "engine/ui/UIAnimList.h"
#include "engine/ui/UIDefs.h"
#include "engine/ui/UIHost.h"
#include "engine/ui/UILayoutLoader.h"
#include "engine/ui/UIWidgets.h"
#include "foundation/system/AppError.h"

namespace f {

namespace {

// Both tables must keep the same order, since one index picks a key's two labels: keyLabel(11) is
// "q" or "Q", keyLabel(37) is "." or "_".
const char* const kUiKeyLower[UILayerKeyboard::KEY_COUNT] = {
    "1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "q", "w", "e", "r", "t", "y",
    "u", "i", "o", "p", "a", "s", "d", "f", "g", "h", "j", "k", "l", "z", "x", "c",
    "v", "b", "n", "m", ".", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-"};
const char* const kUiKeyUpper[UILayerKeyboard::KEY_COUNT] = {
    "1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "Q", "W", "E", "R", "T", "Y",
    "U", "I", "O", "P", "A", "S", "D", "F", "G", "H", "J", "K", "L", "Z", "X", "C",
    "V", "B", "N", "M", "_", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-"};

// Compares the prefix only, so a key named "DEL2" counts as "DEL".
bool uiKeyNamed(const UINode* node, const char* prefix)
{
    return std::strncmp(node->getName(), prefix, std::strlen(prefix)) == 0;
}

// The label must be the key's first child; a first child of another type gives null.
UINodeItemText* uiKeyLabelNode(UINode* key)
{
    if (key == nullptr || key->getChildren().empty()) {
        return nullptr;
    }
    return dynamic_cast<UINodeItemText*>(key->getChildren().front());
}

}  // namespace

// ---- The listener base -------------------------------------------------------

void UIKeyboardListener::onTextChanged(const std::string& utf8)
{
    // Called before currentText changes, so a handler can still read the previous text there.
    onTextEdited(utf8, fieldId);
    currentText = utf8;
}

void UIKeyboardListener::onFocusLost()
{
    // Read before the base class handles the loss. Losing focus while shown reports an empty text,
    // unlike a return, which reports what was typed.
    const bool wasShown = isVisible();
    currentText.clear();
    if (wasShown) {
        onTextEntered(std::string(), fieldId);
    }
    TextInput::onFocusLost();
}

void UIKeyboardListener::onReturnPressed()
{
    // A copy, because onFocusLost clears currentText.
    const std::string text = currentText;
    // The keyboard goes first, so the focus loss that follows a return finds
    // it hidden and reports nothing more.
    TextInput::onFocusLost();
    onTextEntered(text, fieldId);
}

void UIKeyboardListener::setText(const std::string& utf8)
{
    // Kept here as well, so a return pressed without any typing reports the preset text.
    currentText = utf8;
    TextInput::setText(utf8);
}

// ---- The layer ---------------------------------------------------------------

const char* UILayerKeyboard::keyLabel(int32_t index, bool shifted)
{
    if (index < 1 || index > KEY_COUNT) {
        return nullptr;
    }
    return shifted ? kUiKeyUpper[index - 1] : kUiKeyLower[index - 1];
}

UILayerKeyboard* UILayerKeyboard::create(UINode* parent, UIAnimList* animationList, const std::string& text,
                                         int32_t maximumLength, UIKeyboardListener* listener, int32_t fieldId,
                                         int32_t flags)
{
    if ((flags & Platform) != 0) {
        // The platform's text entry is there when its interface is connected.
        if (TextInputHost::current() == nullptr || listener == nullptr) {
            return nullptr;
        }
        // This layer gets no nodes and joins no tree, so parent is not needed and textNode stays
        // null. It is freed through destroyIfUnbound.
        auto* layer = new UILayerKeyboard();
        // The bar is chosen before the keyboard shows: showing is what puts
        // it up.
        listener->setUseAccessoryBar((flags & NoAccessoryBar) == 0);
        listener->fieldId = fieldId;
        listener->setMaxLength(maximumLength > 0 ? static_cast<unsigned>(maximumLength) : 0u);
        listener->setKeyboardVisible(true);
        listener->setText(text);
        layer->animationList = animationList;
        layer->maximumLength = maximumLength;
        layer->screenListener = listener;
        layer->UIKeyboardListener::fieldId = fieldId;
        layer->modeFlags = flags;
        layer->m_text = text;
        return layer;
    }
    if (parent == nullptr) {
        return nullptr;
    }
    UINode* root = parent;
    // Up to the screen root (or the top of the tree).
    while (root->nameHash != ROOT_HASH && root->getParent() != nullptr) {
        root = root->getParent();
    }
    auto* layer = new UILayerKeyboard();
    layer->animationList = animationList;
    layer->maximumLength = maximumLength;
    layer->screenListener = listener;
    layer->UIKeyboardListener::fieldId = fieldId;
    layer->modeFlags = flags;
    // The numeric pad keeps this value, since setShift(0) below is skipped for it; letters sent to
    // keyDown then stay upper case.
    layer->m_shift = 1;
    // Takes the root's size, so the layer spans the whole screen root.
    const UIPoint size = root->getSize();
    layer->w = size.x;
    layer->h = size.y;
    layer->flags = Touchable;
    const bool numeric = (flags & Numeric) != 0;
    std::string error;
    if (!UILayoutLoader::loadFile(numeric ? "/ui/common/nodeNumpad.txt" : "/ui/common/nodeKeyboard.txt", layer, false,
                                  &error) ||
        layer->getChildren().empty()) {
        reportErrorDetail("keyboard layout", error.c_str());
        // Nothing refers to the layer yet: it joins the root and becomes modalLayer only after
        // these checks, so deleting it is enough.
        delete layer;
        return nullptr;
    }
    layer->textNode = dynamic_cast<UINodeItemText*>(layer->findChild("TEXT", true));
    layer->cursorNode = dynamic_cast<UINodeItemText*>(layer->findChild("CURSOR", true));
    UINode* background = layer->findChild("BG", true);
    if (layer->textNode == nullptr || layer->cursorNode == nullptr || background == nullptr) {
        reportErrorDetail("keyboard layout lacks a node", "BG, TEXT or CURSOR");
        delete layer;
        return nullptr;
    }
    background->flags |= NoPressScale;
    if (!numeric) {
        layer->setShift(0);
    }
    root->addChild(layer);
    auto* keyListener = new UIFunctor<UILayerKeyboard>(layer, &UILayerKeyboard::keyPressed);
    keyListener->retain();  // held while the keys take it
    // The first child of the layout is the container of the keys; setShift relies on the same
    // structure.
    for (UINode* key : layer->getChildren().front()->getChildren()) {
        key->setListener(keyListener);
    }
    keyListener->release();
    layer->textNode->setText(text);
    layer->textNode->invalidateCache();
    modalLayer = layer;
    if (animationList != nullptr) {
        // Added before it is played, and closeByAnimation later asks the list whether it contains
        // the layer.
        animationList->add(layer, 4, true, 0.0f);
        animationList->play(layer, true, 0.0f);
    }
    return layer;
}

void UILayerKeyboard::destroyIfUnbound(UILayerKeyboard* layer)
{
    // A null textNode marks the layer of a platform keyboard. Layers with a textNode are left
    // alone, because they sit in the tree and finish() schedules their removal.
    if (layer != nullptr && layer->textNode == nullptr) {
        // The typing ends with the layer: a platform keyboard left shown
        // would take every key and click meant for the screens after it.
        if (layer->screenListener != nullptr && layer->screenListener->isVisible()) {
            hideKeyboard(layer->screenListener);
        }
        delete layer;
    }
}

void UILayerKeyboard::hideKeyboard(TextInput* textInput)
{
    if (textInput != nullptr) {
        textInput->setKeyboardVisible(false);
    }
}

UILayerKeyboard::~UILayerKeyboard()
{
    // A newer keyboard may have taken the place, and its pointer must survive this one's end.
    if (modalLayer == this) {
        modalLayer = nullptr;
    }
}

void UILayerKeyboard::setShift(int32_t on)
{
    if (!getChildren().empty()) {
        for (UINode* key : getChildren().front()->getChildren()) {
            // Character keys carry their table index, starting at 1, as nameHash. Keys such as
            // SHIFT fall outside the range and keep their labels.
            if (key->nameHash >= 1 && key->nameHash <= static_cast<uint32_t>(KEY_COUNT)) {
                if (UINodeItemText* label = uiKeyLabelNode(key)) {
                    label->setText(keyLabel(static_cast<int32_t>(key->nameHash), on != 0));
                    label->invalidateCache();
                }
            }
        }
        if (UINode* shiftKey = findChild("SHIFT", false)) {
            shiftKey->r = shiftKey->g = shiftKey->b = 1.0f;
            shiftKey->a = on != 0 ? 1.0f : 0.5f;
        }
    }
    // Stored even without children, because keyDown picks the letter case from it.
    m_shift = on;
}

const std::string& UILayerKeyboard::typedText() const { return textNode != nullptr ? textNode->text : m_text; }

void UILayerKeyboard::append(const char* bytes)
{
    std::string text = typedText();
    // Counts bytes, not characters, and is checked before adding. With a limit of 0 or less
    // nothing can be typed.
    if (static_cast<int32_t>(text.size()) >= maximumLength) {
        return;
    }
    text += bytes;
    if (textNode != nullptr) {
        textNode->setText(text);
    } else {
        m_text = text;
    }
}

void UILayerKeyboard::refreshText()
{
    if (textNode != nullptr) {
        textNode->invalidateCache();
    }
}

void UILayerKeyboard::keyPressed(UINode* key, int32_t event, void*)
{
    if (event != UIFunctorBase::Up || key == nullptr || m_closing) {
        return;
    }
    UINodeItemText* label = uiKeyLabelNode(key);
    // A one-byte label is itself the character to type, so the current shift state is already in
    // it. Longer labels type nothing and act through the key's name.
    if (label != nullptr && label->text.size() == 1) {
        append(label->text.c_str());
    }
    if (uiKeyNamed(key, "SPACE")) {
        keyDown(32);
    } else if (uiKeyNamed(key, "DEL")) {
        keyDown(8);
    } else if (uiKeyNamed(key, "DONE")) {
        keyDown(13);
        return;  // the text has gone to the listener
    } else if (uiKeyNamed(key, "SHIFT")) {
        keyDown(20);
    }
    refreshText();
    if (screenListener != nullptr) {
        screenListener->onTextEdited(typedText(), UIKeyboardListener::fieldId);
    }
}

bool UILayerKeyboard::keyDown(int32_t key)
{
    // Keys are swallowed once closing has begun, so the text can't change any more.
    if (m_closing) {
        return true;
    }
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) {
        // Key 65 with shift off becomes 65 + 32 = 97, "a". Digits lie below 'A' and pass
        // unchanged.
        const char c[2] = {static_cast<char>(m_shift == 0 && key >= 'A' ? key + 32 : key), 0};
        append(c);
    } else if (key == 8) {
        std::string text = typedText();
        if (!text.empty()) {
            text.pop_back();
            if (textNode != nullptr) {
                textNode->setText(text);
            } else {
                m_text = text;
            }
        }
    } else if (key == 13) {
        // Returns without the edit notice below, since closing delivers the final text through
        // onTextEntered.
        closeByAnimation();
        return true;
    } else if (key == 16) {
        // Key 16 shifts while held, as keyUp clears it again; key 20 toggles and stays.
        setShift(1);
    } else if (key == 20) {
        setShift(m_shift == 0 ? 1 : 0);
    } else if (key == 32) {
        append(" ");
    } else if (key == 190) {
        append(".");
    }
    refreshText();
    if (screenListener != nullptr) {
        screenListener->onTextEdited(typedText(), UIKeyboardListener::fieldId);
    }
    return true;
}

bool UILayerKeyboard::keyUp(int32_t key)
{
    if (key == 16) {
        setShift(0);
    }
    return true;
}

void UILayerKeyboard::closeByAnimation()
{
    if (m_closing) {
        return;
    }
    m_closing = true;
    // The text as the player left it is what the listener receives, even
    // when the field is emptied while the layer slides away.
    m_closingText = typedText();
    // Without a playing animation no onAnimationDone would come, so the layer finishes at once.
    if (animationList != nullptr && animationList->contains(this)) {
        animationList->play(this, false, 0.0f);
    } else {
        finish();
    }
}

void UILayerKeyboard::finish()
{
    if (m_finished) {
        return;
    }
    // Set before the listener is called, so a callback that leads back here does not report the
    // text twice.
    m_finished = true;
    const std::string text = m_closing ? m_closingText : typedText();
    if (screenListener != nullptr) {
        screenListener->onTextEntered(text, UIKeyboardListener::fieldId);
    }
    // Only a layer in the tree schedules its removal; a platform layer waits for destroyIfUnbound.
    if (textNode != nullptr) {
        scheduleRemove(true, DeleteTree);
    }
    if (modalLayer == this) {
        modalLayer = nullptr;
    }
}

void UILayerKeyboard::onAnimationDone(int32_t direction)
{
    if (direction != 1) {
        return;
    }
    // Leaves the list before finish() schedules the layer for deletion.
    if (animationList != nullptr) {
        animationList->remove(this, false);
    }
    finish();
}

bool UILayerKeyboard::hitTest(UIPoint, UIPoint) const
{
    // The layer covers the screen: a touch that no key takes reaches it
    // (and closes the keyboard on release).
    return (flags & Touchable) != 0;
}

// Accepting the press makes the layer the captured node, which is how the release reaches touchUp.
bool UILayerKeyboard::touchDown(int32_t, float, float, float) { return true; }

bool UILayerKeyboard::touchMove(int32_t, float, float, float, float, float) { return true; }

bool UILayerKeyboard::touchUp(int32_t, float, float)
{
    // Must come before the field is emptied: it saves the typed text, and the listener would
    // otherwise get an empty string.
    closeByAnimation();
    if (textNode != nullptr) {
        textNode->setText(std::string());
        textNode->invalidateCache();
    }
    return true;
}

void UILayerKeyboard::draw(Matrix4& matrix, const float colour[4])
{
    UINode::draw(matrix, colour);
    if (textNode == nullptr || cursorNode == nullptr) {
        return;
    }
    if (textNode->textDef != nullptr) {
        // Half the cursor's width past the end of the text: a cursor 10 wide after 120 of text
        // goes to 125.
        cursorNode->x = cursorNode->w * 0.5f + textNode->getTextWidth();
    }
    // Shown for milliseconds 0 to 500 of each second and hidden from 501 to 999.
    if (uiHost().milliseconds() % 1000 <= 500) {
        cursorNode->flags &= ~static_cast<uint32_t>(Hidden);
    } else {
        cursorNode->flags |= Hidden;
    }
}

// Changes m_text alone; with a textNode present, typedText() goes on returning the node's text.
void UILayerKeyboard::setText(const std::string& text) { m_text = text; }

void UILayerKeyboard::setTextAndNotify(const std::string& text, int32_t id)
{
    setText(text);
    if (screenListener != nullptr) {
        screenListener->onTextEdited(text, id);
    }
}

// The argument is ignored: finish() sends the closing snapshot or typedText(), which onTextEdited
// has kept current for a platform layer.
void UILayerKeyboard::onTextEntered(const std::string&, int32_t) { finish(); }

void UILayerKeyboard::onTextEdited(const std::string& text, int32_t id)
{
    setText(text);
    if (screenListener != nullptr) {
        // Passes on the id it was given, not the layer's own fieldId.
        screenListener->onTextEdited(text, id);
    }
}

}  // namespace f
