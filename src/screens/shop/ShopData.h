#pragma once

// What the shop's parts read of the running home and say back, one set for
// the screen and the special-offer panel.
#include <cstdint>
#include <string>

class LogicClientAvatar;
class LogicGameHome;
class LogicShop;

namespace kv::shopdata {

LogicGameHome* home();
LogicShop* shop();
LogicClientAvatar* avatar();
bool tutorialDone();
std::string textAt(int32_t index);
// A toast of the shop (2 s, fading 0.3 s).
void toast(int32_t style, const std::string& text);
// Every "from" in text becomes "to".
void replaceAll(std::string& text, const std::string& from, const std::string& to);
// The shop icon's digit of a product id: its last character, 0 when that is
// no digit.
int32_t productDigit(const std::string& productId);

}  // namespace kv::shopdata
