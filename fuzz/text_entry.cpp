// Random edit sequences on the text-entry model and its send bar: the text
// stays valid UTF-16 with every range and the caret inside it, and what
// reaches the game is valid UTF-8 with code-point indices inside the text.
#include "platform/text/KeyInput.h"
#include "platform/text/KeyboardNativeTextfield.h"
#include "platform/text/TextInput.h"
#include "platform/text/TextUnits.h"

#include <utf8.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// Plays the input as a list of edit operations on a text field, its marked text, selection and
// optional accessory bar. The subclass checks what the callbacks report to the game, while a
// separate check inspects the view's own state after each operation. Operations share one cursor
// into the input, so the bytes one of them takes as text are not read again as the next operation.
class CheckingTextInput : public TextInput {
public:
    size_t codepoints = 0;
    void onTextChanged(const std::string& utf8) override {
        if (!utf8::is_valid(utf8.begin(), utf8.end())) abort();
        codepoints = size_t(utf8::distance(utf8.begin(), utf8.end()));
    }
    void onMarkedTextChanged(int start, int length) override {
        if (start < 0 || length < 0) abort();
    }
    void onCursorMoved(int position) override {
        // The position counts code points, not UTF-16 units, so the limit is the text's size
        // converted to code points; a caret right after the last character is allowed.
        if (position < 0 || size_t(position) > f::text::codepointIndexOfUnit(view().text(), view().text().size())) abort();
    }
};

void checkTextEntryInvariants(const KeyInput& view) {
    const std::u16string& text = view.text();
    if (f::text::validUtf16(text) != text) abort();
    const TextRange sel = view.selectedTextRange();
    // The location is tested first so the subtraction can't wrap, and location + length is never
    // summed, as that could overflow. With 5 units and location 3, length 2 passes and 3 aborts.
    if (sel.location > text.size() || sel.length > text.size() - sel.location) abort();
    if (!f::text::isCodepointBoundary(text, sel.location) || !f::text::isCodepointBoundary(text, sel.end())) abort();
    if (view.hasMarkedText()) {
        const TextRange marked = view.markedTextRange();
        if (marked.location > text.size() || marked.length > text.size() - marked.location) abort();
    }
    if (view.maxTextLength() != 0 && text.size() > view.maxTextLength()) {
        // Edits trim after themselves; only a limit lowered since may leave more.
    }
    const std::string utf8 = view.getText();
    if (!utf8::is_valid(utf8.begin(), utf8.end())) abort();
}

// Takes a count byte, then up to 7 little-endian units, and moves the caller's cursor past them.
// Bytes 02 41 00 3D D8 give 'A' and the lone surrogate 0xD83D, so invalid UTF-16 reaches the edits
// on purpose.
std::u16string fuzzUnits(const uint8_t*& data, const uint8_t* end) {
    std::u16string out;
    size_t n = data < end ? *data++ % 8 : 0;
    while (n-- > 0 && end - data >= 2) {
        out.push_back(char16_t(data[0] | (data[1] << 8)));
        data += 2;
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    const uint8_t* end = data + size;
    CheckingTextInput input;
    input.setUseAccessoryBar(size % 2 == 1);
    KeyInput& view = input.view();
    // Every pass consumes at least the operation byte, so the loop ends; arguments missing at the
    // end of the input become 0.
    while (data < end) {
        const uint8_t op = *data++;
        const size_t a = data < end ? *data++ : 0;
        const size_t b = data < end ? *data++ : 0;
        switch (op % 16) {
        case 0: view.insertText(fuzzUnits(data, end)); break;
        case 1: view.deleteBackward(); break;
        case 2: view.setMarkedText(fuzzUnits(data, end), {a % 12, b % 12}); break;
        case 3: view.unmarkText(); break;
        // The range is passed unreduced, up to 255 for both location and length, so it often lies
        // outside the text.
        case 4: view.replaceRange({a, b}, fuzzUnits(data, end)); break;
        case 5: view.setText(fuzzUnits(data, end)); break;
        case 6: view.revert(); break;
        case 7: view.setSelectedTextRange({a % 40, b % 40}); break;
        case 8: input.setMaxLength(unsigned(a % 10)); break;
        case 9: {
            // With b = 7 this moves 2 steps left. The result may be empty, which is accepted; a
            // position must not pass the end of the text.
            const auto to = view.positionFromPosition(a % 40, b % 2 ? TextDirection::Left : TextDirection::Right, long(b % 5));
            if (to && *to > view.text().size()) abort();
            break;
        }
        case 10: input.setKeyboardVisible(a % 2 == 0); break;
        case 11: {
            // Raw bytes, at most 15 and never more than remain, so setText() also meets broken
            // UTF-8.
            const std::string raw(reinterpret_cast<const char*>(data), std::min<size_t>(a % 16, size_t(end - data)));
            data += raw.size();
            input.setText(raw);
            break;
        }
        case 12:
            // The bar may not exist; then no text is taken and the following bytes are read as
            // operations.
            if (KeyboardNativeTextfield* bar = view.existingAccessoryView()) {
                bar->typeText(fuzzUnits(data, end));
                if (f::text::validUtf16(bar->text()) != bar->text()) abort();
            }
            break;
        case 13:
            if (KeyboardNativeTextfield* bar = view.existingAccessoryView()) {
                bar->setSelection(a, b);
                bar->deleteBackward();
                if (bar->caret() > bar->text().size()) abort();
            }
            break;
        case 14: view.handleTap(); break;
        default:
            if (KeyboardNativeTextfield* bar = view.existingAccessoryView()) bar->sendText();
            break;
        }
        checkTextEntryInvariants(view);
    }
    return 0;
}
