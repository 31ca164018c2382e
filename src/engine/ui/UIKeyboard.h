#pragma once

#include <cstdint>
#include <string>

#include "engine/ui/UINode.h"
#include "platform/text/TextInput.h"

namespace f {

class UIAnimList;
class UINodeItemText;

// The text-input listener a screen hands to the keyboard: keeps the text
// and field id, and turns the platform's callbacks into entered and edited
// texts.
class UIKeyboardListener : public TextInput {
public:
    // The platform's text changed: an edit, then the new current text.
    void onTextChanged(const std::string& utf8) override;
    void onMarkedTextChanged(int, int) override {}
    // Empties the text; a shown keyboard reports "" as entered.
    void onFocusLost() override;
    void onCursorMoved(int) override {}
    // The current text is entered, once; then the keyboard is gone.
    void onReturnPressed() override;
    void setText(const std::string& utf8) override;

    virtual void onTextEntered(const std::string& text, int32_t fieldId) = 0;
    virtual void onTextEdited(const std::string&, int32_t) {}

    std::string currentText;
    int32_t fieldId = 0;
};

// Lets the player type a short text: on screen, a modal layer built from
// "/ui/common/nodeKeyboard.txt" (or the numeric pad); in platform mode it
// only configures the platform's text input through the screen's listener,
// whose keyboard carries the send bar unless NoAccessoryBar is given.
class UILayerKeyboard : public UINode, public UIKeyboardListener {
public:
    enum Mode : int32_t { Numeric = 1, Platform = 2, NoAccessoryBar = 4 };
    static constexpr int32_t KEY_COUNT = 47;

    // Null when the platform text input is missing (platform mode) or the
    // layout lacks "BG", "TEXT" or "CURSOR" (reported).
    static UILayerKeyboard* create(UINode* parent, UIAnimList* animationList, const std::string& text,
                                   int32_t maximumLength, UIKeyboardListener* listener, int32_t fieldId,
                                   int32_t flags);
    // Deletes a platform-mode layer and hides its platform keyboard; an
    // on-screen layer removes itself.
    static void destroyIfUnbound(UILayerKeyboard* layer);
    static void hideKeyboard(TextInput* textInput);
    // The label of key index (1-47), shifted or not; null outside.
    static const char* keyLabel(int32_t index, bool shifted);

    ~UILayerKeyboard() override;

    void setShift(int32_t on);
    // The listener of every key node: a click types its character or runs
    // its function.
    void keyPressed(UINode* key, int32_t event, void* extra);

    void draw(Matrix4& matrix, const float colour[4]) override;
    bool hitTest(UIPoint point, UIPoint centre) const override;
    bool touchDown(int32_t touchId, float x, float y, float pressure) override;
    bool touchMove(int32_t touchId, float x, float y, float dx, float dy, float pressure) override;
    bool touchUp(int32_t touchId, float x, float y) override;
    bool keyDown(int32_t key) override;
    bool keyUp(int32_t key) override;
    void onAnimationDone(int32_t direction) override;

    void setText(const std::string& text) override;
    // Hands the text to the screen's listener (once) and removes the layer.
    virtual void finish();
    virtual void setTextAndNotify(const std::string& text, int32_t id);

    void onTextEntered(const std::string& text, int32_t id) override;
    void onTextEdited(const std::string& text, int32_t id) override;

    // The typed text (the TEXT node's, or the platform text).
    const std::string& typedText() const;
    int32_t shift() const { return m_shift; }

    UINodeItemText* textNode = nullptr;
    UINodeItemText* cursorNode = nullptr;
    UIAnimList* animationList = nullptr;
    int32_t maximumLength = 0;
    UIKeyboardListener* screenListener = nullptr;
    int32_t modeFlags = 0;

private:
    UILayerKeyboard() = default;
    void append(const char* bytes);
    void refreshText();
    void closeByAnimation();

    int32_t m_shift = 1;
    std::string m_text;
    std::string m_closingText;
    bool m_closing = false;
    bool m_finished = false;
};

}  // namespace f
