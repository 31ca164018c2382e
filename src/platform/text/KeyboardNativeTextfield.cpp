/*
 * Keeps the model of a one-line send bar (text, selection, composition) and works out where its
 * parts lie on a screen size shared by all bars. Typing and deleting both go through
 * replaceIfAllowed, which asks shouldChangeTextInRange before touching the text, while setText and
 * setSelection bypass that check. Sending and the end of editing are passed to the delegate, which
 * also supplies the length limit. A process-wide, non-owning pointer remembers the bar shown last.
 */
#include "platform/text/KeyboardNativeTextfield.h"

#include <algorithm>

#include "foundation/system/Debugger.h"
#include "platform/text/TextUnits.h"

namespace {
AccessoryBarPainter* g_accessoryBarPainter = nullptr;

struct AccessoryBarScreen {
    float width = 0, height = 0, insetLeft = 0, insetRight = 0, insetBottom = 0;
};
AccessoryBarScreen g_accessoryBarScreen;
const KeyboardNativeTextfield* g_shownAccessoryBar = nullptr;
}  // namespace

AccessoryBarPainter* AccessoryBarPainter::current() { return g_accessoryBarPainter; }
void AccessoryBarPainter::setCurrent(AccessoryBarPainter* painter) { g_accessoryBarPainter = painter; }

// The caret starts at the end of the repaired text. This reads m_text while initialising
// m_selectionStart, so m_text must stay declared first in the class.
KeyboardNativeTextfield::KeyboardNativeTextfield(KeyboardNativeTextfieldDelegate* delegate, std::u16string_view text)
    : m_delegate(delegate), m_text(f::text::validUtf16(text)), m_selectionStart(m_text.size()) {}

KeyboardNativeTextfield::~KeyboardNativeTextfield() {
    // Keeps shownBar from returning a destroyed bar; if another bar has been shown since, its
    // entry is left alone.
    if (g_shownAccessoryBar == this) g_shownAccessoryBar = nullptr;
}

float KeyboardNativeTextfield::screenWidth() { return g_accessoryBarScreen.width; }
const KeyboardNativeTextfield* KeyboardNativeTextfield::shownBar() { return g_shownAccessoryBar; }

void KeyboardNativeTextfield::setScreen(float width, float height, float insetLeft, float insetRight, float insetBottom) {
    g_accessoryBarScreen = {width, height, insetLeft, insetRight, insetBottom};
}

BarRect KeyboardNativeTextfield::frame() const {
    const AccessoryBarScreen& s = g_accessoryBarScreen;
    // Insets wider than the screen give an empty strip, not a negative width. A 400 by 800 screen
    // with side insets of 20 and a bottom inset of 30 gives x 20, y 730, width 360.
    const float width = std::max(0.0f, s.width - s.insetLeft - s.insetRight);
    return {s.insetLeft, s.height - s.insetBottom - kHeight, width, kHeight};
}

// The children are placed inside the strip: offsetting them by the left
// inset a second time would push the send button past the strip's right end.
BarRect KeyboardNativeTextfield::textViewFrame() const {
    const BarRect bar = frame();
    return {bar.x + 5.0f, bar.y + 5.0f, std::max(0.0f, bar.width - 70.0f), 30.0f};
}

BarRect KeyboardNativeTextfield::sendButtonFrame() const {
    const BarRect bar = frame();
    // For a strip at x 20 of width 360, the button runs from 320 to 375, leaving 5 points on its
    // right and 5 after the text view, which ends at 315.
    return {bar.x + bar.width - 60.0f, bar.y + 5.0f, kButtonWidth, kButtonHeight};
}

void KeyboardNativeTextfield::show() {
    m_shown = true;
    g_shownAccessoryBar = this;
    m_firstResponder = true;
}

void KeyboardNativeTextfield::hide() {
    m_shown = false;
    if (g_shownAccessoryBar == this) g_shownAccessoryBar = nullptr;
    m_firstResponder = false;
    // An unfinished composition is dropped, but text and selection survive until the next show.
    m_composition.clear();
}

void KeyboardNativeTextfield::draw() const {
    if (m_shown && g_accessoryBarPainter) g_accessoryBarPainter->drawBar(*this);
}

void KeyboardNativeTextfield::handleTap(float x, float y) {
    const BarRect view = textViewFrame();
    const float localX = x - view.x;
    const float localY = y - view.y;
    const bool inside = localX > 0 && localY > 0 && localX < view.width && localY < view.height;
    if (!inside) hide();
}

bool KeyboardNativeTextfield::shouldChangeTextInRange(size_t location, size_t length, std::u16string_view replacement) {
    if (replacement == u"\n") {
        sendText();
        return false;
    }
    // Text that merely contains a newline is refused whole, which keeps typed content on one line.
    if (replacement.find(u'\n') != std::u16string_view::npos) return false;
    // A range past the text is refused even without a limit: applying it
    // would cut outside the text.
    if (location > m_text.size() || length > m_text.size() - location) return false;
    // Without a delegate the limit is 0, so a change passes only if it leaves the text empty.
    const int maxLength = m_delegate ? m_delegate->getMaxLength() : 0;
    if (maxLength == -1) return true;
    // With a limit of 10 and 9 units held, replacing 2 units by 3 gives 10 and passes; replacing
    // them by 4 gives 11 and is refused.
    const long after = long(m_text.size()) + long(replacement.size()) - long(length);
    return long(maxLength) >= after;
}

void KeyboardNativeTextfield::sendText() {
    // The delegate may hide and clear this bar; nothing of it is used after.
    if (m_delegate) m_delegate->textEditingEnded(*this);
}

void KeyboardNativeTextfield::textViewDidEndEditing() {
    Debugger::print("Editing ended now");
    m_firstResponder = false;
    if (m_delegate) m_delegate->focusLost();
}

bool KeyboardNativeTextfield::replaceIfAllowed(size_t location, size_t length, std::u16string_view rawText) {
    // The repair swaps unit for unit, so the length checked is the length inserted.
    const std::u16string text = f::text::validUtf16(rawText);
    if (!shouldChangeTextInRange(location, length, text)) return false;
    m_text.replace(location, length, text);
    m_selectionStart = location + text.size();
    m_selectionLength = 0;
    return true;
}

bool KeyboardNativeTextfield::typeText(std::u16string_view text) {
    // The composition is cleared even if the change is then refused.
    m_composition.clear();
    return replaceIfAllowed(m_selectionStart, m_selectionLength, text);
}

bool KeyboardNativeTextfield::deleteBackward() {
    size_t start = m_selectionStart;
    size_t end = m_selectionStart + m_selectionLength;
    if (m_selectionLength > 0) {
        start = f::text::graphemeStartAtOrBefore(m_text, start);
        end = f::text::graphemeEndAtOrAfter(m_text, end);
    } else if (start > 0) {
        // Stepping back one unit first leaves the boundary at the caret. For a letter followed by
        // a surrogate pair with the caret at 3, the start goes from 2 to 1 and both units of the
        // pair are removed.
        start = f::text::graphemeStartAtOrBefore(m_text, start - 1);
        end = f::text::graphemeEndAtOrAfter(m_text, end);
    }
    if (end == start) return false;
    return replaceIfAllowed(start, end - start, u"");
}

void KeyboardNativeTextfield::moveCaret(int direction) {
    size_t caret = m_selectionStart;
    if (m_selectionLength > 0) {
        // A selection collapses to its edge on the side of movement, without a further step.
        caret = direction < 0 ? m_selectionStart : m_selectionStart + m_selectionLength;
    } else if (direction < 0 && caret > 0) {
        caret = f::text::graphemeStartAtOrBefore(m_text, caret - 1);
    } else if (direction > 0 && caret < m_text.size()) {
        caret = f::text::graphemeEndAtOrAfter(m_text, caret + 1);
    }
    m_selectionStart = caret;
    m_selectionLength = 0;
}

void KeyboardNativeTextfield::moveCaretToEnd(bool end) {
    m_selectionStart = end ? m_text.size() : 0;
    m_selectionLength = 0;
}

std::string KeyboardNativeTextfield::textUtf8() const { return f::text::utf8FromUtf16(m_text); }

void KeyboardNativeTextfield::setText(std::u16string_view text) {
    m_text = f::text::validUtf16(text);
    m_selectionStart = m_text.size();
    m_selectionLength = 0;
    m_composition.clear();
}

void KeyboardNativeTextfield::setSelection(size_t location, size_t length) {
    const size_t start = f::text::graphemeStartAtOrBefore(m_text, std::min(location, m_text.size()));
    // Comparing length with what remains avoids overflow in start + length, so a huge length
    // selects to the end. A zero length inside a composed character puts the caret before it.
    const size_t end = f::text::graphemeEndAtOrAfter(m_text, length > m_text.size() - start ? m_text.size() : start + length);
    m_selectionStart = start;
    m_selectionLength = end - start;
}
