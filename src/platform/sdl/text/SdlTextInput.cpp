/*
 * Routes SDL text, composition, key and click events to the one active field, or to its send bar
 * when that is shown. The keyboardShown() and keyboardHidden() calls set and clear the active
 * view, and offerSdlEvent() hands out events while there is one. Geometry is kept in points: it
 * places the bar, converts clicks and tells SDL where the input method's window belongs. A click
 * that was taken also claims its release, even when the click closed the field.
 */
#include "platform/sdl/text/SdlTextInput.h"

#include <algorithm>

#include "platform/text/KeyInput.h"
#include "platform/text/KeyboardNativeTextfield.h"
#include "platform/text/TextUnits.h"

namespace {

std::string textInputClipboardText() {
    if (!SDL_HasClipboardText()) return {};
    char* text = SDL_GetClipboardText();
    std::string out = text ? text : "";
    // SDL hands over a copy that the caller must free; SDL_free accepts null, so a failed read
    // needs no separate path.
    SDL_free(text);
    return out;
}

// SDL counts a composition's caret and selection in code points.
TextRange compositionRangeInUnits(std::u16string_view text, int start, int length) {
    // The field counts UTF-16 units, where a character beyond the basic plane takes two. For an
    // emoji followed by "a", start 1 and length 1 become location 2 and length 1. Negative values
    // from SDL count as 0.
    const size_t from = f::text::unitIndexOfCodepoint(text, size_t(std::max(0, start)));
    const size_t to = f::text::unitIndexOfCodepoint(text, size_t(std::max(0, start)) + size_t(std::max(0, length)));
    return {from, to - from};
}

}  // namespace

SdlTextInput::SdlTextInput() : m_clipboard(textInputClipboardText) {
    configureHints();
    TextInputHost::setCurrent(this);
    f::setSdlTextInputHandler(this);
}

SdlTextInput::~SdlTextInput() {
    // Each registration is withdrawn only if it is still this object's, so a successor that
    // registered in the meantime keeps its place.
    if (TextInputHost::current() == this) TextInputHost::setCurrent(nullptr);
    if (f::sdlTextInputHandler() == this) f::setSdlTextInputHandler(nullptr);
    if (m_active) SDL_StopTextInput();
}

void SdlTextInput::configureHints() { SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1"); }

void SdlTextInput::setWindowGeometry(float widthPoints, float heightPoints, float unitsPerPoint, float insetLeft,
                                     float insetRight, float insetBottom) {
    m_widthPoints = widthPoints;
    m_heightPoints = heightPoints;
    // Clicks are divided by this value, so zero and negative scales fall back to 1.
    m_unitsPerPoint = unitsPerPoint > 0 ? unitsPerPoint : 1;
    KeyboardNativeTextfield::setScreen(widthPoints, heightPoints, insetLeft, insetRight, insetBottom);
    updateInputRect();
}

void SdlTextInput::followWindow(SDL_Window* window, float insetLeft, float insetRight, float insetBottom) {
    // The pointer is kept and not owned. It is used again at each keyboard show and in event
    // handling, so the window has to outlive this use, or null must be passed before it goes.
    m_window = window;
    m_insets[0] = insetLeft;
    m_insets[1] = insetRight;
    m_insets[2] = insetBottom;
    refreshWindowGeometry();
}

void SdlTextInput::refreshWindowGeometry() {
    if (m_window == nullptr) return;
    int width = 0, height = 0;
    SDL_GetWindowSize(m_window, &width, &height);
    // A window without a size leaves the last good geometry in place.
    if (width > 0 && height > 0)
        setWindowGeometry(float(width), float(height), 1.0f, m_insets[0], m_insets[1], m_insets[2]);
}

void SdlTextInput::setFieldRect(float x, float y, float width, float height) {
    m_field = {x, y, width, height};
    updateInputRect();
}

// Null tells the callers to work on the field directly; otherwise the edit has to go to the bar.
// The answer is looked up for each event, because the bar can come and go while the same view
// stays active.
KeyboardNativeTextfield* SdlTextInput::bar() const {
    if (!m_active || !m_active->accessoryMode()) return nullptr;
    KeyboardNativeTextfield* accessory = m_active->existingAccessoryView();
    return accessory && accessory->isShown() ? accessory : nullptr;
}

void SdlTextInput::updateInputRect() {
    if (!m_active) return;
    SDL_FRect area = m_field;
    // With the bar up the user types in its text view, so the candidate window belongs there and
    // not at the field.
    if (const KeyboardNativeTextfield* accessory = bar()) {
        const BarRect view = accessory->textViewFrame();
        area = {view.x, view.y, view.width, view.height};
    }
    SDL_Rect rect{int(area.x * m_unitsPerPoint), int(area.y * m_unitsPerPoint), int(area.w * m_unitsPerPoint),
                  int(area.h * m_unitsPerPoint)};
    SDL_SetTextInputRect(&rect);
}

void SdlTextInput::keyboardShown(KeyInput& view) {
    // Must come before the geometry refresh, since updateInputRect() does nothing without an
    // active view. The rectangle is set again at the end because the refresh skips it when there
    // is no window to follow.
    m_active = &view;
    refreshWindowGeometry();
    SDL_StartTextInput();
    updateInputRect();
}

void SdlTextInput::keyboardHidden(KeyInput& view) {
    // When another field has already taken the keyboard, a late hide from the previous one must
    // not stop its input.
    if (m_active != &view) return;
    m_active = nullptr;
    SDL_StopTextInput();
}

void SdlTextInput::textReplaced(KeyInput& view) {
    // The input method still holds the composition for the old text and would otherwise go on
    // editing it.
    if (m_active == &view) SDL_ClearComposition();
}

bool SdlTextInput::offerSdlEvent(const SDL_Event& event) {
    // The release (and moves) of a click the field took stay with it too.
    if (m_swallowUntilRelease) {
        switch (event.type) {
        case SDL_MOUSEBUTTONUP:
        case SDL_FINGERUP:
            m_swallowUntilRelease = false;
            return true;
        case SDL_MOUSEMOTION:
        case SDL_FINGERMOTION:
            return true;
        default:
            break;
        }
    }
    // The shell handles window events whatever the answer; the bar follows
    // the window's size.
    if (event.type == SDL_WINDOWEVENT && m_window != nullptr && event.window.windowID == SDL_GetWindowID(m_window) &&
        event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        // Runs without an active view too, so the bar's screen is already right when a field
        // shows.
        refreshWindowGeometry();
        return false;
    }
    if (!m_active) return false;
    switch (event.type) {
    case SDL_TEXTINPUT:
        insert(event.text.text);
        return true;
    case SDL_TEXTEDITING:
        compose(event.edit.text, event.edit.start, event.edit.length);
        return true;
    case SDL_TEXTEDITING_EXT:
        compose(event.editExt.text, event.editExt.start, event.editExt.length);
        return true;
    case SDL_KEYDOWN:
        return handleKey(event.key);
    // The press was taken, so the release is kept from the shell as well.
    case SDL_KEYUP:
        return true;
    case SDL_MOUSEBUTTONDOWN:
        // SDL can send a made-up mouse press along with a finger press. Acting on both would
        // handle one tap twice.
        if (event.button.which == SDL_TOUCH_MOUSEID) return true;  // the finger event decides
        return handleClick(float(event.button.x) / m_unitsPerPoint, float(event.button.y) / m_unitsPerPoint);
    case SDL_FINGERDOWN:
        // Finger positions run from 0 to 1 across the window: 0.5 in a window 800 points wide is
        // 400 points. Mouse positions come in window units and are divided by the scale instead.
        return handleClick(event.tfinger.x * m_widthPoints, event.tfinger.y * m_heightPoints);
    default:
        return false;
    }
}

void SdlTextInput::insert(const std::string& utf8) {
    const std::u16string text = f::text::cleanExternalText(utf8);
    // Cleaning can leave nothing, and inserting an empty text could still replace a selection.
    if (text.empty()) return;
    if (KeyboardNativeTextfield* accessory = bar()) {
        accessory->typeText(text);
    } else {
        m_active->insertText(text);
    }
}

void SdlTextInput::compose(const char* utf8, int start, int length) {
    const std::u16string text = f::text::cleanExternalText(utf8 ? utf8 : "");
    if (KeyboardNativeTextfield* accessory = bar()) {
        // The bar gets empty compositions as well, which is how its pending text is cleared; it
        // takes no caret range.
        accessory->setComposition(text);
        return;
    }
    if (text.empty()) {
        // SDL reports an empty composition whenever one ends or none began.
        if (m_active->hasMarkedText()) m_active->setMarkedText(u"", {0, 0});
        return;
    }
    m_active->setMarkedText(text, compositionRangeInUnits(text, start, length));
}

// Needs an active view, which offerSdlEvent() has checked. Each edit goes to the bar if it is
// shown, else to the view. Backspace and the arrows act on key repeat, while Return, paste and
// Escape act once per press.
bool SdlTextInput::handleKey(const SDL_KeyboardEvent& key) {
    KeyInput& view = *m_active;
    KeyboardNativeTextfield* accessory = bar();
    const TextRange selection = view.selectedTextRange();
    switch (key.keysym.sym) {
    case SDLK_BACKSPACE:
        if (accessory) {
            accessory->deleteBackward();
        } else {
            view.deleteBackward();
        }
        break;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        if (key.repeat) break;
        if (accessory) {
            accessory->typeText(u"\n");
        } else {
            view.insertText(u"\n");
        }
        break;
    case SDLK_LEFT:
    case SDLK_RIGHT: {
        const bool left = key.keysym.sym == SDLK_LEFT;
        if (accessory) {
            accessory->moveCaret(left ? -1 : 1);
            break;
        }
        // Movement starts at the selection's edge on the side of the arrow and leaves a bare
        // caret. With location 3 and length 4, Left starts from 3 and Right from 7. If there is no
        // position further on, the selection stays as it is.
        const size_t from = left ? selection.location : selection.end();
        if (auto to = view.positionFromPosition(from, left ? TextDirection::Left : TextDirection::Right, 1)) {
            view.setSelectedTextRange({*to, 0});
        }
        break;
    }
    case SDLK_HOME:
    case SDLK_END:
        if (accessory) {
            accessory->moveCaretToEnd(key.keysym.sym == SDLK_END);
        } else {
            view.setSelectedTextRange({key.keysym.sym == SDLK_END ? view.endOfDocument() : view.beginningOfDocument(), 0});
        }
        break;
    case SDLK_v:
        // A plain v does nothing here, since the letter itself arrives as SDL_TEXTINPUT.
        if ((key.keysym.mod & (KMOD_CTRL | KMOD_GUI)) && !key.repeat) {
            const std::string pasted = m_clipboard ? m_clipboard() : std::string();
            const std::u16string text = f::text::cleanExternalText(pasted);
            if (text.empty()) break;
            if (accessory) {
                accessory->typeText(text);
            } else {
                view.insertText(text);
            }
        }
        break;
    case SDLK_ESCAPE:
        if (key.repeat) break;
        if (accessory) {
            accessory->textViewDidEndEditing();
        } else {
            view.focusLost();
        }
        break;
    default:
        break;
    }
    // Every key belongs to the field while it is shown.
    return true;
}

bool SdlTextInput::handleClick(float x, float y) {
    // Set before the handlers run, as sending or tapping may hide the keyboard and the release
    // still has to be caught.
    m_swallowUntilRelease = true;
    if (KeyboardNativeTextfield* accessory = bar()) {
        if (accessory->sendButtonFrame().contains(x, y)) {
            accessory->sendText();
            return true;
        }
        // A click in the bar's text view is taken without effect, so that it does not count as a
        // tap outside, which goes to the view's handleTap().
        if (accessory->textViewFrame().contains(x, y)) return true;
    }
    m_active->handleTap();
    return true;
}
