#pragma once

#include <string>
#include <string_view>

class KeyboardNativeTextfield;

// What the accessory bar asks of the text view that owns it.
class KeyboardNativeTextfieldDelegate {
public:
    virtual ~KeyboardNativeTextfieldDelegate() = default;
    virtual void focusLost() = 0;
    // -1: no limit; 0 refuses every non-empty change.
    virtual int getMaxLength() const = 0;
    virtual void textEditingEnded(KeyboardNativeTextfield& bar) = 0;
};

struct BarRect {
    float x = 0, y = 0, width = 0, height = 0;
    bool contains(float px, float py) const { return px >= x && py >= y && px < x + width && py < y + height; }
    bool operator==(const BarRect&) const = default;
};

// Draws the bar from its model; none is installed until the keyboard layer
// draws one, and the bar then draws nothing.
class AccessoryBarPainter {
public:
    virtual ~AccessoryBarPainter() = default;
    virtual void drawBar(const KeyboardNativeTextfield& bar) = 0;

    static AccessoryBarPainter* current();
    static void setCurrent(AccessoryBarPainter* painter);
};

// The one-line send bar of accessory mode: a 40-point strip holding a text
// view and a send button. On the desktop there is no on-screen keyboard, so
// the strip sits at the bottom of the window above the safe-area inset and
// the keys edit its text view; the text reaches the game only when sent.
class KeyboardNativeTextfield {
public:
    static constexpr float kHeight = 40.0f;
    static constexpr float kButtonWidth = 55.0f;
    static constexpr float kButtonHeight = 30.0f;
    static constexpr float kBackgroundGrey = 0.9f;
    static constexpr float kTextViewCornerRadius = 4.0f;
    static constexpr const char* kSendTitle = "\u2714";

    KeyboardNativeTextfield(KeyboardNativeTextfieldDelegate* delegate, std::u16string_view text);
    ~KeyboardNativeTextfield();
    KeyboardNativeTextfield(const KeyboardNativeTextfield&) = delete;
    KeyboardNativeTextfield& operator=(const KeyboardNativeTextfield&) = delete;

    // The screen in points and its safe-area insets; the strip spans the
    // width between the side insets, on top of the bottom inset.
    static void setScreen(float width, float height, float insetLeft, float insetRight, float insetBottom);
    static float screenWidth();
    // The bar on screen (the last shown one still up), null for none.
    static const KeyboardNativeTextfield* shownBar();

    void show();
    void hide();
    bool isShown() const { return m_shown; }
    bool isFirstResponder() const { return m_firstResponder; }
    void draw() const;

    // Geometry in window points.
    BarRect frame() const;
    BarRect textViewFrame() const;
    BarRect sendButtonFrame() const;

    // A tap (window points) outside the text view hides the bar unsent.
    void handleTap(float x, float y);
    // Whether the text view accepts replacing range (UTF-16 units) with text;
    // a lone return sends instead.
    bool shouldChangeTextInRange(size_t location, size_t length, std::u16string_view replacement);
    void sendText();
    void textViewDidEndEditing();

    // The text view's edits, as keys and input methods make them; each asks
    // shouldChangeTextInRange first and returns whether it was applied.
    bool typeText(std::u16string_view text);
    bool deleteBackward();
    void moveCaret(int direction);  // -1 left, +1 right, by composed characters
    void moveCaretToEnd(bool end);
    void setComposition(std::u16string_view text) { m_composition = text; }

    const std::u16string& text() const { return m_text; }
    std::string textUtf8() const;
    void setText(std::u16string_view text);
    size_t caret() const { return m_selectionStart + m_selectionLength; }
    size_t selectionStart() const { return m_selectionStart; }
    size_t selectionLength() const { return m_selectionLength; }
    void setSelection(size_t location, size_t length);
    const std::u16string& composition() const { return m_composition; }

private:
    bool replaceIfAllowed(size_t location, size_t length, std::u16string_view text);

    KeyboardNativeTextfieldDelegate* m_delegate;
    std::u16string m_text;
    size_t m_selectionStart = 0;
    size_t m_selectionLength = 0;
    std::u16string m_composition;
    bool m_shown = false;
    bool m_firstResponder = false;
};
