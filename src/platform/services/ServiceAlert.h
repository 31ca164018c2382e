#pragma once

#include <functional>
#include <string>
#include <vector>

namespace f {

// A platform service's own alert (the store's purchase confirmation), shown
// as the other alerts are: the press of button i (display order) runs
// answer(i) instead of reaching the game. False, with nothing shown, while
// another alert is up or without buttons.
bool showServiceAlert(const char* kind, const std::string& title, const std::string& message,
                      const std::vector<std::string>& buttons, std::function<void(int)> answer);

}  // namespace f
