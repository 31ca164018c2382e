#pragma once

#include <memory>
#include <string>
#include <string_view>

class KeyInput;

// The engine side of native text entry. It owns the platform text view
// (KeyInput) and hears back from it through the virtual callbacks below;
// indices crossing here count code points and texts are UTF-8. The keyboard
// layer derives its listener from it.
class TextInput {
public:
    TextInput();
    virtual ~TextInput();
    TextInput(const TextInput&) = delete;
    TextInput& operator=(const TextInput&) = delete;

    // Replaces the view's text (outside text: cleaned first); the text
    // callback is not called for it.
    virtual void setText(const std::string& utf8);
    // Restores the text and ranges from before the last edit, once.
    virtual void revert();
    virtual void onTextChanged(const std::string& utf8);
    virtual void onMarkedTextChanged(int start, int length);
    virtual void onFocusLost();
    // Shows or hides the keyboard; a repeated show shows it afresh, a
    // repeated hide does nothing.
    virtual void setKeyboardVisible(bool show);
    virtual void onCursorMoved(int position);
    virtual void onReturnPressed();
    // Caret movement by offset code points from position; -1 refuses it.
    virtual int positionFromPosition(int position, int offset);

    void setMaxLength(unsigned maxLength);

    bool isVisible() const { return m_visible; }
    bool usesAccessoryBar() const { return m_useAccessoryBar; }
    void setUseAccessoryBar(bool on) { m_useAccessoryBar = on; }

    KeyInput& view() { return *m_view; }
    const KeyInput& view() const { return *m_view; }

    // The keyboard-shown flag: visibility as last changed by any TextInput.
    // The shell ignores new touches while it is set.
    static bool keyboardShown();

private:
    std::unique_ptr<KeyInput> m_view;
    bool m_visible = false;
    bool m_useAccessoryBar = false;
};

// Where a shown keyboard meets the platform: the SDL binding starts and stops
// the system's text input here. One process-wide instance; without one, show
// and hide only change the model.
class TextInputHost {
public:
    virtual ~TextInputHost() = default;
    virtual void keyboardShown(KeyInput& view) = 0;
    virtual void keyboardHidden(KeyInput& view) = 0;
    // The text was replaced from the game's side (set or reverted): an input
    // method must drop a composition in progress.
    virtual void textReplaced(KeyInput&) {}

    static TextInputHost* current();
    static void setCurrent(TextInputHost* host);
};
