#include "platform/text/TextInput.h"

#include "platform/text/KeyInput.h"
#include "platform/text/TextUnits.h"

namespace {
bool g_textKeyboardShown = false;
TextInputHost* g_textInputHost = nullptr;
}  // namespace

TextInput::TextInput() : m_view(std::make_unique<KeyInput>()) { m_view->setListener(this); }

TextInput::~TextInput() {
    // The view must not call back into a half-destroyed listener.
    m_view->setListener(nullptr);
    // Not virtual dispatch any more here: the base behaviour hides the view.
    TextInput::setKeyboardVisible(false);
}

void TextInput::setText(const std::string& utf8) { m_view->setText(f::text::cleanExternalText(utf8)); }

void TextInput::revert() { m_view->revert(); }

void TextInput::onTextChanged(const std::string&) {}
void TextInput::onMarkedTextChanged(int, int) {}
void TextInput::onCursorMoved(int) {}
void TextInput::onReturnPressed() {}

void TextInput::onFocusLost() {
    m_visible = false;
    g_textKeyboardShown = false;
}

void TextInput::setKeyboardVisible(bool show) {
    if (show == m_visible) {
        if (show) {
            m_view->hide();
            m_view->show();
        }
    } else {
        m_visible = show;
        if (show) {
            m_view->show();
        } else {
            m_view->hide();
        }
    }
    g_textKeyboardShown = m_visible;
}

// Moving by the offset: the caret keys must move the caret, and the view
// refuses what lies outside the text.
int TextInput::positionFromPosition(int position, int offset) {
    const long moved = long(position) + long(offset);
    return moved < 0 || moved > INT32_MAX ? -1 : int(moved);
}

void TextInput::setMaxLength(unsigned maxLength) { m_view->setMaxTextLength(maxLength); }

bool TextInput::keyboardShown() { return g_textKeyboardShown; }

TextInputHost* TextInputHost::current() { return g_textInputHost; }
void TextInputHost::setCurrent(TextInputHost* host) { g_textInputHost = host; }
