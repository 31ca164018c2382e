/*
 * Holds the text of an input field as UTF-16 units, with a selection and a marked range for an
 * unfinished composition, and applies the edits of the platform's text input to it. An edit saves
 * a one-step revert copy, changes the text and ends in reportEdit, which trims to the length limit
 * and informs the listener. Setting or reverting the text informs the host instead, through
 * notifyTextReplaced. Positions are units inside this class but codepoints towards the listener. A
 * listener callback may destroy the view, so code such as reportEdit holds a copy of m_alive and
 * tests it before touching members again.
 */
#include "platform/text/KeyInput.h"

#include <algorithm>
#include <climits>

#include "platform/text/TextInput.h"
#include "platform/text/TextUnits.h"

// Clearing the shared flag tells any method of this object still on the call stack that its
// members are gone; their copies of the pointer keep the flag itself readable.
KeyInput::~KeyInput() {
    *m_alive = false;
    if (m_shown) {
        // Cleared before the host is told, so a hide() made from inside keyboardHidden does not
        // report a second time.
        m_shown = false;
        if (TextInputHost* host = TextInputHost::current()) host->keyboardHidden(*this);
    }
}

// A character outside the basic plane takes two units, so the indexes drift apart: in "a", such a
// character, "b", the "b" is at unit 3 but codepoint 2.
size_t KeyInput::stringIndexToCodepointIndex(size_t index, std::u16string_view text) {
    return f::text::codepointIndexOfUnit(text, index);
}

size_t KeyInput::codepointIndexToStringIndex(size_t count, std::u16string_view text) {
    return f::text::unitIndexOfCodepoint(text, count);
}

bool KeyInput::accessoryMode() const { return m_pListener && m_pListener->usesAccessoryBar(); }

// ---- keyboard ----

void KeyInput::show() {
    m_canShowKeyboard = true;
    // Runs on each call, even when the keyboard is up already; the host hears only of the change
    // from hidden to shown. The accessoryMode test also guarantees that the pointer is not null.
    if (accessoryMode()) inputAccessoryView()->show();
    if (!m_shown) {
        m_shown = true;
        if (TextInputHost* host = TextInputHost::current()) host->keyboardShown(*this);
    }
}

void KeyInput::hide() {
    m_canShowKeyboard = false;
    // Uses the member rather than inputAccessoryView(), which would create a bar just to hide it,
    // or return null if the listener no longer wants one.
    if (m_nativeInputAccessoryView) m_nativeInputAccessoryView->hide();
    if (m_shown) {
        m_shown = false;
        if (TextInputHost* host = TextInputHost::current()) host->keyboardHidden(*this);
    }
}

void KeyInput::handleTap() {
    if (accessoryMode()) {
        // With the bar, a tap outside discards the text. It is cleared before onFocusLost, so a
        // listener that reads the text there finds it empty; no onTextChanged is sent.
        m_inputText.clear();
        m_currentlySelectedRange = {};
        m_currentlyMarkedRange = {TextRange::kNotFound, 0};
    }
    // The listener may close the field, and with it this view.
    const std::shared_ptr<bool> alive = m_alive;
    if (m_pListener) m_pListener->onFocusLost();
    if (*alive) hide();
}

void KeyInput::focusLost() {
    const std::shared_ptr<bool> alive = m_alive;
    if (m_pListener) m_pListener->onFocusLost();
    if (*alive) hide();
}

// The answer has three meanings: 0 takes nothing, -1 has no limit, and a positive number is the
// limit.
int KeyInput::getMaxLength() const {
    // Without a listener the bar takes nothing; with one, 0 means no limit
    // here as it does for the view itself.
    if (!m_pListener) return 0;
    if (m_maxTextLength == 0) return -1;
    // Capped because a larger unsigned value could turn negative in the cast and then read as "no
    // limit".
    return int(std::min<unsigned>(m_maxTextLength, INT_MAX));
}

// Delivers the bar's text as one change followed by return, then closes the keyboard. An empty
// text or a lone newline sends only the return, so the listener gets no onTextChanged for it.
void KeyInput::textEditingEnded(KeyboardNativeTextfield& bar) {
    // Taken as a copy up front, because the callbacks below may destroy the view and the bar it
    // owns.
    const std::u16string sent = bar.text();
    const std::shared_ptr<bool> alive = m_alive;
    if (sent.empty() || sent == u"\n") {
        if (m_pListener) m_pListener->onReturnPressed();
        if (*alive) hide();
        return;
    }
    if (m_pListener) m_pListener->onTextChanged(f::text::utf8FromUtf16(sent));
    if (*alive && m_pListener) m_pListener->onReturnPressed();
    // Past this point both the view and the bar are used, so a destroyed view must leave here.
    if (!*alive) return;
    hide();
    bar.setText(u"");
}

// Creates the bar at first use with the text of that moment and returns the same one later. The
// view owns it; callers must expect null when the listener does not use a bar.
KeyboardNativeTextfield* KeyInput::inputAccessoryView() {
    if (!accessoryMode()) return nullptr;
    if (!m_nativeInputAccessoryView) {
        m_nativeInputAccessoryView = std::make_unique<KeyboardNativeTextfield>(this, m_inputText);
    }
    return m_nativeInputAccessoryView.get();
}

// ---- editing ----

void KeyInput::storeRevertCopy() {
    if (!m_previous) m_previous.emplace();
    m_previous->text.assign(m_inputText);  // reuses the copy's storage on every edit
    m_previous->selected = m_currentlySelectedRange;
    m_previous->marked = m_currentlyMarkedRange;
}

void KeyInput::replaceUnits(size_t start, size_t end, std::u16string_view text) {
    m_inputText.replace(start, end - start, text);
}

// Replaces the composition if there is one, else the selection, else inserts at the caret.
// Afterwards the caret stands behind the new text: inserting "xy" at 3 puts it at 5.
void KeyInput::insertText(std::u16string_view rawText) {
    storeRevertCopy();
    // Only a lone newline counts as the return key, and only with a listener; it is not inserted.
    // Otherwise newlines go into the text like any other character.
    if (rawText == u"\n" && m_pListener) {
        const std::shared_ptr<bool> alive = m_alive;
        m_pListener->onReturnPressed();
        if (*alive) hide();
        return;
    }
    // Input may hold half a surrogate pair; the repaired copy keeps the stored text valid, which
    // the boundary helpers depend on.
    const std::u16string text = f::text::validUtf16(rawText);
    size_t start = m_currentlySelectedRange.location;
    size_t end = start;
    if (hasMarkedText()) {
        start = m_currentlyMarkedRange.location;
        end = m_currentlyMarkedRange.end();
        m_currentlyMarkedRange = {TextRange::kNotFound, 0};
    } else if (m_currentlySelectedRange.length > 0) {
        end = m_currentlySelectedRange.end();
    }
    replaceUnits(start, end, text);
    m_currentlySelectedRange = {start + text.size(), 0};
    reportEdit();
}

// Removes the composition, else the selection, else the character before the caret, each widened
// to whole graphemes so that no part of a combined character stays behind. At the start of the
// text nothing is removed, but the listener still gets its report.
void KeyInput::deleteBackward() {
    storeRevertCopy();
    size_t start = 0;
    size_t end = 0;
    if (hasMarkedText()) {
        start = f::text::graphemeStartAtOrBefore(m_inputText, m_currentlyMarkedRange.location);
        end = f::text::graphemeEndAtOrAfter(m_inputText, m_currentlyMarkedRange.end());
        m_currentlyMarkedRange = {TextRange::kNotFound, 0};
    } else if (m_currentlySelectedRange.length > 0) {
        start = f::text::graphemeStartAtOrBefore(m_inputText, m_currentlySelectedRange.location);
        end = f::text::graphemeEndAtOrAfter(m_inputText, m_currentlySelectedRange.end());
    } else if (m_currentlySelectedRange.location > 0) {
        // Starts one unit back and widens from there: with the caret at 2 behind a two-unit emoji,
        // unit 1 leads back to 0, and the range 0 to 2 goes as a whole.
        start = f::text::graphemeStartAtOrBefore(m_inputText, m_currentlySelectedRange.location - 1);
        end = f::text::graphemeEndAtOrAfter(m_inputText, m_currentlySelectedRange.location);
    }
    if (end > start) {
        replaceUnits(start, end, u"");
        m_currentlySelectedRange = {start, 0};
    }
    reportEdit();
}

// Puts the new composition in place of the old one, or of the selection, and marks it.
// selectedRange counts from the start of the new text, not of the field.
void KeyInput::setMarkedText(std::u16string_view rawText, TextRange selectedRange) {
    storeRevertCopy();
    const std::u16string text = f::text::validUtf16(rawText);
    size_t start = m_currentlySelectedRange.location;
    size_t end = start;
    if (hasMarkedText()) {
        start = f::text::graphemeStartAtOrBefore(m_inputText, m_currentlyMarkedRange.location);
        end = f::text::graphemeEndAtOrAfter(m_inputText, m_currentlyMarkedRange.end());
    } else if (m_currentlySelectedRange.length > 0) {
        start = f::text::graphemeStartAtOrBefore(m_inputText, m_currentlySelectedRange.location);
        end = f::text::graphemeEndAtOrAfter(m_inputText, m_currentlySelectedRange.end());
    }
    replaceUnits(start, end, text);
    if (text.empty()) {
        // An empty composition ends it.
        m_currentlyMarkedRange = {TextRange::kNotFound, 0};
        m_currentlySelectedRange = {start, 0};
    } else {
        m_currentlyMarkedRange = {start, text.size()};
        // Limits the selection to the new text, length after location so the subtraction cannot
        // wrap. For text of 4 units, {3, 5} becomes {3, 1}; with start 10 the selection is then
        // {13, 1}.
        const size_t location = std::min(selectedRange.location, text.size());
        const size_t length = std::min(selectedRange.length, text.size() - location);
        m_currentlySelectedRange = {start + location, length};
        clampRanges();
    }
    reportEdit();
}

// Accepts the composition as ordinary text: only the mark goes, the characters stay. The listener
// is told even when nothing was marked.
void KeyInput::unmarkText() {
    if (hasMarkedText()) {
        storeRevertCopy();
        m_currentlyMarkedRange = {TextRange::kNotFound, 0};
    }
    reportEdit();
}

void KeyInput::replaceRange(TextRange range, std::u16string_view rawText) {
    storeRevertCopy();
    const std::u16string text = f::text::validUtf16(rawText);
    const size_t length = m_inputText.size();
    size_t start = std::min(range.location, length);
    // Compares with the room left instead of adding first, since location plus a huge length could
    // overflow.
    size_t end = range.length > length - start ? length : start + range.length;
    if (!m_inputText.empty()) {
        start = f::text::graphemeStartAtOrBefore(m_inputText, start);
        end = f::text::graphemeEndAtOrAfter(m_inputText, end);
    }
    // A selection behind the replaced part moves with its text: in "hello" with the caret at 5,
    // replacing {0, 2} by "abc" gives 5 - 2 + 3 = 6. The check uses the old positions, so it must
    // come before replaceUnits.
    if (m_currentlySelectedRange.location >= end) {
        m_currentlySelectedRange.location = m_currentlySelectedRange.location - (end - start) + text.size();
    }
    replaceUnits(start, end, text);
    clampRanges();
    reportEdit();
}

// Replaces everything, puts the caret at the end and drops any composition. Unlike the edits it
// saves no revert copy and sends no onTextChanged.
void KeyInput::setText(std::u16string_view rawText) {
    m_inputText = f::text::validUtf16(rawText);
    m_currentlySelectedRange = {m_inputText.size(), 0};
    m_currentlyMarkedRange = {TextRange::kNotFound, 0};
    updateCursorPosition();
    removeOverflow();
    // The field's start text comes after the keyboard (and its bar) went up:
    // the bar must offer it for editing, not an empty or an old text.
    if (m_nativeInputAccessoryView && m_nativeInputAccessoryView->isShown())
        m_nativeInputAccessoryView->setText(m_inputText);
    notifyTextReplaced();
}

void KeyInput::notifyTextReplaced() {
    if (TextInputHost* host = TextInputHost::current(); host && m_shown) host->textReplaced(*this);
}

// Goes back one step only: the copy is used up, so a second call without an edit in between does
// nothing.
void KeyInput::revert() {
    if (!m_previous) return;
    m_inputText = std::move(m_previous->text);
    m_currentlySelectedRange = m_previous->selected;
    m_currentlyMarkedRange = m_previous->marked;
    m_previous.reset();
    clampRanges();
    updateCursorPosition();
    notifyTextReplaced();
}

void KeyInput::setSelectedTextRange(TextRange range) {
    m_currentlySelectedRange = range;
    clampRanges();
    updateCursorPosition();
}

// Brings both ranges back inside the text and onto codepoint boundaries. Ends grow outwards, so a
// surrogate pair is taken whole: a selection {1, 1} that covers only the second half of a pair at
// 0 becomes {0, 2}. A marked range that ends up empty or starts at the end of the text counts as
// none.
void KeyInput::clampRanges() {
    const size_t length = m_inputText.size();
    TextRange& sel = m_currentlySelectedRange;
    size_t start = std::min(sel.location, length);
    // Same overflow-proof form as in replaceRange: with 5 units, {3, 10} gives end 5.
    size_t end = sel.length > length - start ? length : start + sel.length;
    if (!f::text::isCodepointBoundary(m_inputText, start)) --start;
    if (!f::text::isCodepointBoundary(m_inputText, end)) ++end;
    sel = {start, end - start};
    TextRange& marked = m_currentlyMarkedRange;
    if (marked.location != TextRange::kNotFound) {
        if (marked.location >= length) {
            marked = {TextRange::kNotFound, 0};
        } else {
            start = marked.location;
            end = marked.length > length - start ? length : start + marked.length;
            if (!f::text::isCodepointBoundary(m_inputText, start)) --start;
            if (!f::text::isCodepointBoundary(m_inputText, end)) ++end;
            marked = end > start ? TextRange{start, end - start} : TextRange{TextRange::kNotFound, 0};
        }
    }
}

// The limit counts UTF-16 units, but the cut falls on a grapheme start, so the result can be
// shorter than the limit. With limit 5, four letters and a two-unit emoji make 6 units; the cut
// moves from 5 back to 4 and the emoji goes entirely.
void KeyInput::removeOverflow() {
    if (m_maxTextLength == 0 || m_inputText.size() <= m_maxTextLength) return;
    const size_t newEnd = f::text::graphemeStartAtOrBefore(m_inputText, m_maxTextLength);
    m_inputText.erase(newEnd);
    TextRange& sel = m_currentlySelectedRange;
    if (sel.location > newEnd) {
        sel = {newEnd, 0};
    } else if (sel.end() > newEnd) {
        sel.length = newEnd - sel.location;
    }
    TextRange& marked = m_currentlyMarkedRange;
    if (marked.location != TextRange::kNotFound) {
        // A composition that lies wholly behind the cut ends; one that crosses it is shortened.
        if (marked.location >= newEnd) {
            marked = {TextRange::kNotFound, 0};
        } else if (marked.end() > newEnd) {
            marked.length = newEnd - marked.location;
        }
    }
    updateCursorPosition();
}

void KeyInput::updateCursorPosition() {
    if (m_pListener) {
        m_pListener->onCursorMoved(int(stringIndexToCodepointIndex(m_currentlySelectedRange.location, m_inputText)));
    }
}

// Trims first, so the listener does not see text over the limit, then reports text, marked range
// and cursor in that order. Each callback may destroy the view, hence the checks between them.
void KeyInput::reportEdit() {
    removeOverflow();
    const std::shared_ptr<bool> alive = m_alive;
    if (m_pListener) m_pListener->onTextChanged(getText());
    if (!*alive) return;
    if (m_pListener) {
        if (hasMarkedText()) {
            const size_t start = stringIndexToCodepointIndex(m_currentlyMarkedRange.location, m_inputText);
            const size_t end = stringIndexToCodepointIndex(m_currentlyMarkedRange.end(), m_inputText);
            // The listener gets start and length in codepoints; 0, 0 stands for no composition.
            m_pListener->onMarkedTextChanged(int(start), int(end - start));
        } else {
            m_pListener->onMarkedTextChanged(0, 0);
        }
    }
    if (!*alive) return;
    updateCursorPosition();
}

// ---- answers ----

std::string KeyInput::getText() const { return f::text::utf8FromUtf16(m_inputText); }

// During a composition this is only the part before it; text behind the marked range is left out
// as well.
std::u16string KeyInput::inputtedText() const {
    return hasMarkedText() ? m_inputText.substr(0, m_currentlyMarkedRange.location) : m_inputText;
}

std::u16string KeyInput::markedText() const {
    if (!hasMarkedText()) return {};
    return m_inputText.substr(m_currentlyMarkedRange.location, m_currentlyMarkedRange.length);
}

// A range that does not fit gives an empty string and is not shortened. Testing the location first
// keeps the last subtraction from wrapping.
std::u16string KeyInput::textInRange(TextRange range) const {
    const size_t length = m_inputText.size();
    if (range.location > length || range.length > length || range.length > length - range.location) return {};
    return m_inputText.substr(range.location, range.length);
}

// Moves by plain units and may land inside a surrogate pair or grapheme; a target outside the text
// gives no position.
std::optional<size_t> KeyInput::positionFromPosition(size_t index, long offset) const {
    if (index > m_inputText.size()) return std::nullopt;
    const long moved = long(index) + offset;
    if (moved < 0 || size_t(moved) > m_inputText.size()) return std::nullopt;
    return size_t(moved);
}

// The listener decides where the move lands, since it gets the codepoint position and the step. No
// listener, a step too large for int or a negative answer gives no position.
std::optional<size_t> KeyInput::positionFromPosition(size_t index, TextDirection direction, long offset) const {
    if (!m_pListener || index > m_inputText.size()) return std::nullopt;
    const long cp = long(stringIndexToCodepointIndex(index, m_inputText));
    const long step = direction == TextDirection::Left ? -offset : offset;
    if (step < INT_MIN || step > INT_MAX) return std::nullopt;
    const int answer = m_pListener->positionFromPosition(int(cp), int(step));
    if (answer < 0) return std::nullopt;
    size_t unit = codepointIndexToStringIndex(size_t(answer), m_inputText);
    // Snaps in the direction of the move, so the caret passes a combined character as a whole
    // instead of stopping inside it.
    if (unit > index) {
        unit = f::text::graphemeEndAtOrAfter(m_inputText, unit);
    } else if (unit < index) {
        unit = f::text::graphemeStartAtOrBefore(m_inputText, unit);
    }
    return unit;
}

// Accepts the ends in either order: 7 and 4 give {4, 3}, so the unsigned length cannot wrap.
TextRange KeyInput::textRangeFromPosition(size_t from, size_t to) {
    return from <= to ? TextRange{from, to - from} : TextRange{to, from - to};
}

int KeyInput::comparePosition(size_t position, size_t other) {
    return position < other ? -1 : (position > other ? 1 : 0);
}

size_t KeyInput::positionWithinRange(TextRange range, TextDirection farthest) {
    const bool forward = farthest == TextDirection::Right || farthest == TextDirection::Down;
    return forward ? range.end() : range.location;
}

// The range is one unit long, not one grapheme; going back from 0 gives the empty range {0, 0}.
TextRange KeyInput::characterRangeByExtendingPosition(size_t position, TextDirection direction) {
    const bool backward = direction == TextDirection::Left || direction == TextDirection::Up;
    if (backward) return position > 0 ? TextRange{position - 1, 1} : TextRange{0, 0};
    return {position, 1};
}
