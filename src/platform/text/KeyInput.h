#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/text/KeyboardNativeTextfield.h"

class TextInput;

// A range of UTF-16 units; a marked location of kNotFound means no marked text.
struct TextRange {
    static constexpr size_t kNotFound = SIZE_MAX;
    size_t location = 0;
    size_t length = 0;
    size_t end() const { return location + length; }
    bool operator==(const TextRange&) const = default;
};

enum class TextDirection { Right, Left, Up, Down };

// The platform text view behind a TextInput: text, selection and marked
// (input-method) text in UTF-16 units, the length limit, one step of revert,
// and the accessory bar. Every edit keeps composed characters whole and
// reports text, marked range and caret to the listener, in that order.
class KeyInput : public KeyboardNativeTextfieldDelegate {
public:
    KeyInput() = default;
    ~KeyInput() override;
    KeyInput(const KeyInput&) = delete;
    KeyInput& operator=(const KeyInput&) = delete;

    static size_t stringIndexToCodepointIndex(size_t index, std::u16string_view text);
    static size_t codepointIndexToStringIndex(size_t count, std::u16string_view text);

    void setListener(TextInput* listener) { m_pListener = listener; }
    TextInput* listener() const { return m_pListener; }
    void setMaxTextLength(unsigned maxLength) { m_maxTextLength = maxLength; }
    unsigned maxTextLength() const { return m_maxTextLength; }

    // Keyboard.
    void show();
    void hide();
    bool isShown() const { return m_shown; }
    bool canBecomeFirstResponder() const { return m_canShowKeyboard; }
    bool accessoryMode() const;
    // A tap outside the field while shown.
    void handleTap();

    // Editing.
    void insertText(std::u16string_view text);
    void deleteBackward();
    void setMarkedText(std::u16string_view text, TextRange selectedRange);
    void unmarkText();
    void replaceRange(TextRange range, std::u16string_view text);
    void setText(std::u16string_view text);
    void revert();
    void setSelectedTextRange(TextRange range);

    // Text-input answers.
    bool hasText() const { return !m_inputText.empty(); }
    std::string getText() const;
    const std::u16string& text() const { return m_inputText; }
    std::u16string inputtedText() const;
    std::u16string markedText() const;
    std::u16string textInRange(TextRange range) const;
    TextRange selectedTextRange() const { return m_currentlySelectedRange; }
    TextRange markedTextRange() const { return m_currentlyMarkedRange; }
    bool hasMarkedText() const { return m_currentlyMarkedRange.location != TextRange::kNotFound; }
    std::optional<size_t> positionFromPosition(size_t index, long offset) const;
    std::optional<size_t> positionFromPosition(size_t index, TextDirection direction, long offset) const;
    size_t beginningOfDocument() const { return 0; }
    size_t endOfDocument() const { return m_inputText.size(); }
    static TextRange textRangeFromPosition(size_t from, size_t to);
    static int comparePosition(size_t position, size_t other);  // -1, 0, 1
    static long offsetFromPosition(size_t from, size_t to) { return long(to) - long(from); }
    static size_t positionWithinRange(TextRange range, TextDirection farthest);
    static TextRange characterRangeByExtendingPosition(size_t position, TextDirection direction);

    // The accessory bar, created on first use in accessory mode.
    KeyboardNativeTextfield* inputAccessoryView();
    KeyboardNativeTextfield* existingAccessoryView() { return m_nativeInputAccessoryView.get(); }

    // From the accessory bar.
    void focusLost() override;
    int getMaxLength() const override;
    void textEditingEnded(KeyboardNativeTextfield& bar) override;

private:
    struct RevertCopy {
        std::u16string text;
        TextRange selected;
        TextRange marked;
    };

    void storeRevertCopy();
    void replaceUnits(size_t start, size_t end, std::u16string_view text);
    void removeOverflow();
    void updateCursorPosition();
    void reportEdit();
    void clampRanges();
    void notifyTextReplaced();

    std::u16string m_inputText;
    bool m_canShowKeyboard = false;
    bool m_shown = false;
    TextRange m_currentlySelectedRange;
    TextRange m_currentlyMarkedRange{TextRange::kNotFound, 0};
    std::optional<RevertCopy> m_previous;
    std::unique_ptr<KeyboardNativeTextfield> m_nativeInputAccessoryView;
    TextInput* m_pListener = nullptr;
    unsigned m_maxTextLength = 0;  // UTF-16 units; 0 = no limit
    // Cleared on destruction: a listener callback may delete this view.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
