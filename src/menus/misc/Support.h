#pragma once

#include <string>

namespace f {
class StateI;
}

namespace kv {

// The one FAQ section from which the player may write to support directly;
// the options menu's help button passes it.
constexpr const char* SupportContactSection = "84";

// Customer support: with an FAQ section id its page (contact only from the
// one section above), else the conversation when a reply waits, or the form.
void openSupport(const std::string& faqSection, f::StateI* optionsMenu);
// A support screen is showing (the shell asks before its update alert).
bool isSupportOpen();
// Set when the conversation was opened for a waiting reply.
bool& supportOpened();

}  // namespace kv
