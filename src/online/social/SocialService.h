#pragma once

#include <string>

namespace kv {

// Where the social network's sign-in, friend list and pictures are asked:
// our stand-in service over HTTP (the local server's web side when it runs).
void setFacebookServiceUrl(const std::string& url);
const std::string& facebookServiceUrl();

// The stand-in's user the next sign-in asks to be, as a person picks an
// account on the sign-in page (empty: the service's first user).
void setFacebookStandInUser(const std::string& id);
const std::string& facebookStandInUser();

}  // namespace kv
