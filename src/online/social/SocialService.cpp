/*
 * Holds the service's base address and the user for the next sign-in in function-local statics,
 * behind plain setters and getters.
 */
#include "online/social/SocialService.h"

namespace kv {

namespace {

std::string& serviceUrl()
{
    static std::string url = "http://127.0.0.1:8381";
    return url;
}

std::string& standInUser()
{
    static std::string user;
    return user;
}

}  // namespace

void setFacebookServiceUrl(const std::string& url)
{
    std::string trimmed = url;
    // Drops every trailing slash, so "host//" becomes "host" and a path can follow with its own.
    while (!trimmed.empty() && trimmed.back() == '/')
        trimmed.pop_back();
    serviceUrl() = trimmed;
}

const std::string& facebookServiceUrl() { return serviceUrl(); }

void setFacebookStandInUser(const std::string& id) { standInUser() = id; }

const std::string& facebookStandInUser() { return standInUser(); }

}  // namespace kv
