/*
 * Feeds hand-built SDL events to an SdlTextInput and checks what reaches the shown field's view
 * and the callbacks that RecordingTextInput writes down. The builders fill one SDL_Event each, and
 * offerSdlEvent returns whether it took the event. Tests then compare the view's text, marked
 * range and selection, or the callback list from take(). A field gets events only after
 * setKeyboardVisible(true) has made its view the active one, so the tests show it first. The last
 * test sends its events through SDL's own queue instead of handing them over directly.
 */
#include "platform/sdl/text/SdlTextInput.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/text/KeyInput.h"
#include "platform/text/RecordingTextInput.h"
#include "platform/text/TextUnits.h"

namespace {

using SdlEvents = std::vector<std::string>;

// The zeroed event supplies the terminator: strncpy copies at most one byte less than the array
// holds and adds no end mark to text it cuts.
SDL_Event sdlTextEvent(const char* utf8) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    std::strncpy(event.text.text, utf8, sizeof event.text.text - 1);
    return event;
}

// start and length count characters within the composition, not bytes of utf8.
SDL_Event sdlComposeEvent(const char* utf8, int start, int length) {
    SDL_Event event{};
    event.type = SDL_TEXTEDITING;
    std::strncpy(event.edit.text, utf8, sizeof event.edit.text - 1);
    event.edit.start = start;
    event.edit.length = length;
    return event;
}

// A non-zero repeat stands for a key held down, which SDL reports as further key-down events.
SDL_Event sdlKeyEvent(SDL_Keycode key, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.repeat = repeat;
    event.key.keysym.sym = key;
    event.key.keysym.mod = mod;
    return event;
}

// type picks press or release. which is 0, not SDL_TOUCH_MOUSEID, so the click does not pass for
// one SDL made from a touch. x and y are window units, not points.
SDL_Event sdlClickEvent(Uint32 type, int x, int y) {
    SDL_Event event{};
    event.type = type;
    event.button.which = 0;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.x = x;
    event.button.y = y;
    return event;
}

class SdlTextBinding : public ::testing::Test {
protected:
    SdlTextInput binding;
    RecordingTextInput input;
    std::string clipboard;

    void SetUp() override {
        // Window units are twice the points here (a high-density window).
        binding.setWindowGeometry(480, 320, 2.0f, 0, 0, 0);
        // Reads the member when the source is called, so a test can set clipboard long after
        // SetUp.
        binding.setClipboardSource([this] { return clipboard; });
    }
    std::string text() const { return f::text::utf8FromUtf16(input.view().text()); }
    bool send(const SDL_Event& event) { return binding.offerSdlEvent(event); }
};

// The same field goes from hidden to shown and back: showing it makes its view active and starts
// SDL text input, hiding it undoes both.
TEST_F(SdlTextBinding, NothingIsTakenWhileNoFieldIsShown) {
    EXPECT_FALSE(send(sdlTextEvent("a")));
    EXPECT_FALSE(send(sdlKeyEvent(SDLK_BACKSPACE)));
    EXPECT_FALSE(send(sdlClickEvent(SDL_MOUSEBUTTONDOWN, 10, 10)));
    EXPECT_EQ(text(), "");
    input.setKeyboardVisible(true);
    EXPECT_EQ(binding.activeView(), &input.view());
    EXPECT_TRUE(SDL_IsTextInputActive());
    input.setKeyboardVisible(false);
    EXPECT_EQ(binding.activeView(), nullptr);
    EXPECT_FALSE(SDL_IsTextInputActive());
}

TEST_F(SdlTextBinding, TypingComposingAndEditingKeys) {
    input.setKeyboardVisible(true);
    EXPECT_TRUE(send(sdlTextEvent("K\u00f6")));
    EXPECT_TRUE(send(sdlComposeEvent("\u304b\u3093", 1, 1)));
    EXPECT_EQ(text(), "K\u00f6\u304b\u3093");
    // K and ö fill units 0 and 1, so the two composed characters are marked from 2. The event's
    // start of 1 counts from there, which puts the selection at 2 + 1 = 3 with length 1.
    EXPECT_EQ(input.view().markedTextRange(), (TextRange{2, 2}));
    EXPECT_EQ(input.view().selectedTextRange(), (TextRange{3, 1}));
    EXPECT_TRUE(send(sdlComposeEvent("", 0, 0)));  // the input method dropped it
    EXPECT_EQ(text(), "K\u00f6");
    send(sdlComposeEvent("\u304b", 1, 0));
    send(sdlTextEvent("\u6f22"));  // committed: replaces the composition
    EXPECT_EQ(text(), "K\u00f6\u6f22");
    EXPECT_FALSE(input.view().hasMarkedText());

    send(sdlTextEvent("e\u0301"));
    // The text now has five units, with the accent as a unit of its own. One step left from 5
    // lands on 3, never on 4 between the e and its accent.
    send(sdlKeyEvent(SDLK_LEFT));
    EXPECT_EQ(input.view().selectedTextRange(), (TextRange{3, 0}));  // before the whole e + accent
    send(sdlKeyEvent(SDLK_HOME));
    send(sdlKeyEvent(SDLK_RIGHT));
    EXPECT_EQ(input.view().selectedTextRange(), (TextRange{1, 0}));
    send(sdlKeyEvent(SDLK_BACKSPACE));
    send(sdlKeyEvent(SDLK_BACKSPACE, KMOD_NONE, 1));  // a repeat deletes too, at 0 nothing
    EXPECT_EQ(text(), "\u00f6\u6f22e\u0301");
    send(sdlKeyEvent(SDLK_END));
    // Deletes a composed character as a whole: e and accent go together with a single key press.
    send(sdlKeyEvent(SDLK_BACKSPACE, KMOD_NONE, 1));
    EXPECT_EQ(text(), "\u00f6\u6f22");

    // Pasting cleans the text: CR LF becomes one newline, the control byte 0x01 is dropped, and
    // 0xff, which is not valid UTF-8, turns into U+FFFD.
    clipboard = "line\r\nnext\x01\xff";
    EXPECT_TRUE(send(sdlKeyEvent(SDLK_v, KMOD_LCTRL)));
    EXPECT_EQ(text(), "\u00f6\u6f22line\nnext\uFFFD");
    // SDL reports the typed character in a separate text event, so inserting it for the key as
    // well would double it.
    EXPECT_TRUE(send(sdlKeyEvent(SDLK_v)));  // a plain v key is only taken
    EXPECT_EQ(text(), "\u00f6\u6f22line\nnext\uFFFD");
}

TEST_F(SdlTextBinding, ReturnAndEscapeEndTheEntry) {
    for (SDL_Keycode key : {SDLK_RETURN, SDLK_KP_ENTER, SDLK_ESCAPE}) {
        input.setKeyboardVisible(true);
        send(sdlTextEvent("ok"));
        // Drops what showing and typing recorded, so that the next take() holds only the key's own
        // callback.
        input.take();
        EXPECT_TRUE(send(sdlKeyEvent(key)));
        EXPECT_EQ(input.take(), SdlEvents{key == SDLK_ESCAPE ? "focus lost" : "return"});
        EXPECT_EQ(binding.activeView(), nullptr);
        EXPECT_FALSE(SDL_IsTextInputActive());
        input.setText("");
    }
}

// The press hides the field, yet the motion and the release after it are still taken although no
// field is shown, so no half click gets through. Once the release has ended that click, a new
// press at the same place is refused.
TEST_F(SdlTextBinding, ClickOutsideRunsTheTapRuleAndTakesTheWholeClick) {
    input.setKeyboardVisible(true);
    send(sdlTextEvent("kept"));
    input.take();
    EXPECT_TRUE(send(sdlClickEvent(SDL_MOUSEBUTTONDOWN, 100, 100)));
    EXPECT_EQ(input.take(), SdlEvents{"focus lost"});
    EXPECT_EQ(text(), "kept");
    EXPECT_FALSE(TextInput::keyboardShown());
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    EXPECT_TRUE(send(motion));
    EXPECT_TRUE(send(sdlClickEvent(SDL_MOUSEBUTTONUP, 100, 100)));
    EXPECT_FALSE(send(sdlClickEvent(SDL_MOUSEBUTTONDOWN, 100, 100)));
}

// In this mode typing goes to the bar's own text, and the input hears nothing until the send
// button is clicked.
TEST_F(SdlTextBinding, AccessoryModeEditsTheBarAndSendsFromItsButton) {
    input.setUseAccessoryBar(true);
    input.setMaxLength(8);
    input.setKeyboardVisible(true);
    KeyboardNativeTextfield* bar = input.view().existingAccessoryView();
    ASSERT_NE(bar, nullptr);
    send(sdlTextEvent("gg wp!"));
    // 6 + 3 = 9 units exceed the maximum of 8, and the whole insert is refused, not trimmed. A
    // trimmed one would leave "gg wp!!" after the backspace below.
    send(sdlTextEvent("!!!"));  // past the maximum: refused
    send(sdlKeyEvent(SDLK_BACKSPACE));
    EXPECT_EQ(bar->textUtf8(), "gg wp");
    EXPECT_TRUE(input.events.empty());
    // A click inside the text view changes nothing.
    const BarRect view = bar->textViewFrame();
    // Frames are in points and clicks in window units, hence the factor 2 of the geometry set in
    // SetUp.
    EXPECT_TRUE(send(sdlClickEvent(SDL_MOUSEBUTTONDOWN, int((view.x + 10) * 2), int((view.y + 10) * 2))));
    send(sdlClickEvent(SDL_MOUSEBUTTONUP, 0, 0));
    EXPECT_TRUE(bar->isShown());
    const BarRect button = bar->sendButtonFrame();
    EXPECT_TRUE(send(sdlClickEvent(SDL_MOUSEBUTTONDOWN, int((button.x + 20) * 2), int((button.y + 15) * 2))));
    // The text arrives before the return, so a return handler can already rely on it.
    EXPECT_EQ(input.take(), (SdlEvents{"text gg wp", "return"}));
    EXPECT_FALSE(bar->isShown());
    EXPECT_EQ(binding.activeView(), nullptr);
    send(sdlClickEvent(SDL_MOUSEBUTTONUP, 0, 0));

    // A click outside the bar hides it unsent.
    input.setKeyboardVisible(true);
    send(sdlTextEvent("draft"));
    EXPECT_TRUE(send(sdlClickEvent(SDL_MOUSEBUTTONDOWN, 20, 20)));
    // No text callback comes with it: the draft is not reported.
    EXPECT_EQ(input.take(), SdlEvents{"focus lost"});
    EXPECT_FALSE(bar->isShown());
}

TEST_F(SdlTextBinding, LongCompositionsArriveWhole) {
    input.setKeyboardVisible(true);
    std::string longText;
    for (int i = 0; i < 20; ++i) longText += "\u3042";  // 60 bytes: past the short event's 32
    // The extended event carries only a pointer, so this buffer must outlive the send. It belongs
    // to the vector, so whoever handles the event must not free it.
    std::vector<char> owned(longText.begin(), longText.end());
    owned.push_back('\0');
    SDL_Event event{};
    event.type = SDL_TEXTEDITING_EXT;
    event.editExt.text = owned.data();
    event.editExt.start = 20;
    event.editExt.length = 0;
    EXPECT_TRUE(send(event));
    EXPECT_EQ(text(), longText);
    // 20 counts characters: the caret stands at the end, although the text is 60 bytes long.
    EXPECT_EQ(input.view().selectedTextRange(), (TextRange{20, 0}));
}

}  // namespace

namespace {

// Through SDL's own queue (dummy video driver), as the shell's pump and its
// scripted input deliver them: text events are queued only while a field
// has started text input.
TEST(SdlTextQueue, PushedTextReachesTheShownFieldOnly) {
    // SDL picks its driver while the video subsystem starts, so the hint has to come first. The
    // dummy driver needs no display.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    // A shell that ran earlier in this process may have left the end marker
    // of an unfinished poll cycle queued; start from an empty queue.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    {
        // The inner scope destroys the input and the binding before the video subsystem is shut
        // down.
        SdlTextInput binding;
        RecordingTextInput input;
        auto pumpInto = [&binding] {
            // Counts only events the binding took, so unrelated ones in the queue do not disturb
            // the expected numbers.
            int taken = 0;
            SDL_Event event;
            while (SDL_PollEvent(&event)) taken += binding.offerSdlEvent(event) ? 1 : 0;
            return taken;
        };
        // SDL can switch text input on by itself when video starts. Stopping it makes sure that
        // showing the field is what turns it on.
        SDL_StopTextInput();
        SDL_Event typed = sdlTextEvent("lost");
        SDL_PushEvent(&typed);
        pumpInto();
        input.setKeyboardVisible(true);
        SDL_Event composed = sdlComposeEvent("\u304b\u306a", 2, 0);
        SDL_PushEvent(&composed);
        EXPECT_EQ(pumpInto(), 1);
        EXPECT_EQ(input.view().markedTextRange(), (TextRange{0, 2}));
        typed = sdlTextEvent("\u4eee\u540d");
        SDL_PushEvent(&typed);
        EXPECT_EQ(pumpInto(), 1);
        // Neither "lost" nor the replaced composition is left in the text.
        EXPECT_EQ(f::text::utf8FromUtf16(input.view().text()), "\u4eee\u540d");
        EXPECT_FALSE(input.view().hasMarkedText());
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
