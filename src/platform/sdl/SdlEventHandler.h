#pragma once

union SDL_Event;

namespace f {

// A handler that sees every SDL event before the shell's own handling (the
// text-input view takes keys, text and compositions here while it edits).
// Returning true consumes an input event: the shell then neither records it
// as a touch or key nor passes it on. Quit and window events are always
// handled by the shell afterwards, whatever the answer.
class SdlEventHandler {
public:
    virtual ~SdlEventHandler() = default;
    virtual bool offerSdlEvent(const SDL_Event& event) = 0;
};

// The one text-input handler, null for none. The caller keeps ownership.
void setSdlTextInputHandler(SdlEventHandler* handler);
SdlEventHandler* sdlTextInputHandler();

}  // namespace f
