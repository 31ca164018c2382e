#pragma once

#include <SDL.h>

#include <functional>
#include <string>

#include "platform/sdl/SdlEventHandler.h"
#include "platform/text/TextInput.h"

class KeyboardNativeTextfield;

// Binds the shown text field to SDL's keyboard and input-method events. The
// shell's event pump offers every event here before its touch logic; while
// a field is shown, text, composition, editing keys and clicks belong to it.
// The pump keeps ownership of what an event points to (SDL_TEXTEDITING_EXT's
// text is freed by whoever polled it).
class SdlTextInput : public TextInputHost, public f::SdlEventHandler {
public:
    // Registers itself as the process's text-input host and as the shell's
    // text-input handler.
    SdlTextInput();
    ~SdlTextInput() override;
    SdlTextInput(const SdlTextInput&) = delete;
    SdlTextInput& operator=(const SdlTextInput&) = delete;

    // Long compositions arrive whole as SDL_TEXTEDITING_EXT; call before
    // SDL_Init (the constructor sets it too).
    static void configureHints();

    // True when the event was taken and must not reach the touch logic.
    bool offerSdlEvent(const SDL_Event& event) override;

    // The window in points, SDL window units per point and the safe-area
    // insets (points): places the send bar and converts clicks.
    void setWindowGeometry(float widthPoints, float heightPoints, float unitsPerPoint, float insetLeft,
                           float insetRight, float insetBottom);
    // Takes the geometry from this window (its size in points, no scaling)
    // now, whenever a keyboard shows and when the window changes size; the
    // insets are the window's safe area in points.
    void followWindow(SDL_Window* window, float insetLeft, float insetRight, float insetBottom);
    // Where the edited field is (points), for the input method's window.
    void setFieldRect(float x, float y, float width, float height);
    // The clipboard (SDL's by default).
    void setClipboardSource(std::function<std::string()> source) { m_clipboard = std::move(source); }

    KeyInput* activeView() const { return m_active; }

    void keyboardShown(KeyInput& view) override;
    void keyboardHidden(KeyInput& view) override;
    void textReplaced(KeyInput& view) override;

private:
    bool handleKey(const SDL_KeyboardEvent& key);
    bool handleClick(float xPoints, float yPoints);
    void insert(const std::string& utf8);
    void compose(const char* utf8, int start, int length);
    KeyboardNativeTextfield* bar() const;
    void updateInputRect();
    void refreshWindowGeometry();

    KeyInput* m_active = nullptr;
    std::function<std::string()> m_clipboard;
    float m_widthPoints = 0;
    float m_heightPoints = 0;
    float m_unitsPerPoint = 1;
    SDL_FRect m_field{0, 0, 0, 0};
    SDL_Window* m_window = nullptr;
    float m_insets[3] = {0, 0, 0};  // left, right, bottom
    bool m_swallowUntilRelease = false;
};
