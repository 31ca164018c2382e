#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/text/KeyInput.h"
#include "platform/text/TextInput.h"

// A TextInput that writes every callback down as one short line, so a test
// can compare the whole sequence the view reported.
class RecordingTextInput : public TextInput {
public:
    std::vector<std::string> events;
    std::function<void()> onReturn;  // run after recording a return

    void onTextChanged(const std::string& utf8) override { events.push_back("text " + utf8); }
    void onMarkedTextChanged(int start, int length) override {
        events.push_back("marked " + std::to_string(start) + "," + std::to_string(length));
    }
    void onFocusLost() override {
        events.push_back("focus lost");
        TextInput::onFocusLost();
    }
    void onCursorMoved(int position) override { events.push_back("cursor " + std::to_string(position)); }
    void onReturnPressed() override {
        events.push_back("return");
        if (onReturn) onReturn();
    }
    std::vector<std::string> take() {
        std::vector<std::string> out;
        out.swap(events);
        return out;
    }
};

// Records what the view asks of the platform while it shows and hides.
class RecordingTextInputHost : public TextInputHost {
public:
    std::vector<std::string> events;
    RecordingTextInputHost() { TextInputHost::setCurrent(this); }
    ~RecordingTextInputHost() override { TextInputHost::setCurrent(nullptr); }
    void keyboardShown(KeyInput&) override { events.push_back("shown"); }
    void keyboardHidden(KeyInput&) override { events.push_back("hidden"); }
    void textReplaced(KeyInput&) override { events.push_back("replaced"); }
};
