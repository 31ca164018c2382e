/*
 * Serves sign-in, a friends list and friends' pictures over HTTP from fixed tables. The
 * constructor registers the routes; signIn() stores a fresh token in m_tokens, and friendsOf()
 * answers only for a token found there, so a sign-in has to come first. Pictures need no token and
 * are drawn, encoded with libpng and cached on first request. Tokens and pictures have separate
 * mutexes, so drawing a large picture does not hold up a sign-in.
 */
#include "server/SocialStandIn.h"

#include <png.h>
#include <sodium.h>

#include <algorithm>
#include <cstring>

#include "server/AccountStore.h"
#include "server/LoopbackHttpServer.h"

namespace {

using Reply = localweb::LoopbackHttpServer::Reply;

Reply jsonReply(int status, const std::string& body)
{
    Reply reply;
    reply.status = status;
    reply.body = body;
    reply.contentType = "application/json";
    return reply;
}

// Each friend's two colours (RGB).
constexpr uint8_t kPictureColours[][2][3] = {
    {{0x2e, 0x6f, 0xd8}, {0xf2, 0xc1, 0x4e}},
    {{0xc8, 0x3a, 0x3a}, {0xf4, 0xf0, 0xe6}},
    {{0x2f, 0x9e, 0x5b}, {0x1c, 0x25, 0x33}},
    {{0x80, 0x40, 0xa0}, {0xe0, 0xe0, 0x40}},
    {{0x40, 0x80, 0x80}, {0xff, 0xff, 0xff}},
};

}  // namespace

// The handlers capture this, so the object must live for as long as the server can call them.
SocialStandIn::SocialStandIn(localweb::LoopbackHttpServer& server, Log log) : m_log(std::move(log))
{
    server.route("/login", [this](const localweb::LoopbackHttpServer::Recorded& request) {
        // A refused sign-in is also sent with status 200; the client has to read the "result"
        // field.
        return jsonReply(200, signIn(request.path));
    });
    server.route("/me/friends", [this](const localweb::LoopbackHttpServer::Recorded& request) {
        const auto header = request.headers.find("Authorization");
        int status = 200;
        // friendsOf() may change status, so it runs in its own statement before status is passed
        // on. A missing header becomes an empty string, which ends in 401.
        const std::string body = friendsOf(header != request.headers.end() ? header->second : std::string(), status);
        return jsonReply(status, body);
    });
    // Each picture is made when it is first asked for: the oversized one
    // alone took about a fifth of the game's CPU time to its first frame.
    for (int32_t i = 0; i < static_cast<int32_t>(std::size(FRIENDS)); ++i) {
        server.route("/" + std::string(FRIENDS[i].id) + "/picture",
                     [this, i](const localweb::LoopbackHttpServer::Recorded&) {
                         Reply picture;
                         picture.contentType = "image/png";
                         picture.body = pictureBody(i);
                         return picture;
                     });
    }
}

std::string SocialStandIn::pictureBody(int32_t index)
{
    // The lock is held while drawing, so two simultaneous first requests make the picture once and
    // the second gets the cached copy.
    std::lock_guard<std::mutex> guard(m_pictureMutex);
    auto made = m_pictures.find(index);
    if (made != m_pictures.end())
        return made->second;
    std::string body;
    if (index == DAMAGED_PICTURE) {
        // What a broken upload leaves: a PNG signature and then noise.
        const std::vector<uint8_t> png = picturePng(index, PICTURE_SIDE);
        // Normally 16 real bytes and 64 filler bytes, 80 in all; the min keeps the range valid if
        // encoding returned fewer.
        body.assign(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(16, png.size())));
        body.append(64, '\x5a');
    } else {
        const std::vector<uint8_t> png = picturePng(index, index == OVERSIZED_PICTURE ? OVERSIZED_SIDE : PICTURE_SIDE);
        body.assign(png.begin(), png.end());
    }
    return m_pictures.emplace(index, body).first->second;
}

// Walks the pairs between '&' signs and returns the first match as it stands, without
// percent-decoding. For "/login?a=1&user=x" and "user", the pair "a=1" is passed over and "user=x"
// gives "x".
std::string SocialStandIn::queryValue(const std::string& target, const std::string& name)
{
    const size_t query = target.find('?');
    if (query == std::string::npos)
        return std::string();
    size_t at = query + 1;
    while (at <= target.size()) {
        size_t end = target.find('&', at);
        if (end == std::string::npos)
            end = target.size();
        const std::string pair = target.substr(at, end - at);
        // The "=" is part of the comparison, so "username=x" does not match "user".
        if (pair.compare(0, name.size() + 1, name + "=") == 0)
            return pair.substr(name.size() + 1);
        at = end + 1;
    }
    return std::string();
}

std::string SocialStandIn::signIn(const std::string& target)
{
    const std::string asked = queryValue(target, "user");
    // An absent or empty "user" picks the first user; an unknown one leaves the pointer null and
    // is refused.
    const User* user = asked.empty() ? &USERS[0] : nullptr;
    for (const User& candidate : USERS) {
        if (asked == candidate.id)
            user = &candidate;
    }
    if (user == nullptr) {
        // Only ids of ours reach the log.
        if (m_log)
            m_log("social: sign-in refused (no such user" +
                  (AccountStore::validFacebookId(asked) ? " " + asked : std::string()) + ")");
        return R"({"result":"error"})";
    }
    unsigned char bytes[16];
    randombytes_buf(bytes, sizeof bytes);
    // Each byte becomes two hex digits, so 16 bytes need 32 characters plus the terminating zero.
    char token[sizeof bytes * 2 + 1];
    sodium_bin2hex(token, sizeof token, bytes, sizeof bytes);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Earlier tokens of the same user stay valid, since a new sign-in only adds an entry.
        m_tokens[token] = user->id;
    }
    if (m_log)
        m_log(std::string("social: ") + user->id + " signed in");
    // Nothing is escaped here: the token is hex, and the id and name come from the USERS table.
    return std::string(R"({"result":"ok","token":")") + token + R"(","id":")" + user->id + R"(","name":")" +
           user->name + R"(","permissions":["public_profile","user_friends"]})";
}

std::string SocialStandIn::friendsOf(const std::string& authorization, int& status)
{
    static const std::string kBearer = "Bearer ";
    // Without the exact "Bearer " prefix the token stays empty and is rejected below. status is
    // written only on that failure, so the caller must set it beforehand.
    const std::string token =
        authorization.compare(0, kBearer.size(), kBearer) == 0 ? authorization.substr(kBearer.size()) : std::string();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (token.empty() || m_tokens.count(token) == 0) {
            status = 401;
            return R"({"error":{"message":"unknown token"}})";
        }
    }
    std::string list = R"({"data":[)";
    for (size_t i = 0; i < std::size(FRIENDS); ++i) {
        list += (i != 0 ? "," : "") + std::string(R"({"id":")") + FRIENDS[i].id + R"(","name":")" + FRIENDS[i].name +
                R"("})";
    }
    return list + "]}";
}

std::vector<uint8_t> SocialStandIn::picturePng(int32_t index, int32_t side)
{
    const auto& colours = kPictureColours[static_cast<size_t>(index) % std::size(kPictureColours)];
    std::vector<uint8_t> pixels(static_cast<size_t>(side) * static_cast<size_t>(side) * 3);
    // A disc of the second colour on the first: a face-like mark that shows
    // which way up and how large the picture is drawn.
    const float centre = 0.5f * static_cast<float>(side);
    const float radius = 0.3f * static_cast<float>(side);
    for (int32_t y = 0; y < side; ++y) {
        for (int32_t x = 0; x < side; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - centre;
            // The half samples the pixel's middle, and 0.8 lifts the disc above the centre. For
            // side 48 the disc has radius 14.4 around y 19.2, so it spans about 4.8 to 33.6.
            const float dy = static_cast<float>(y) + 0.5f - 0.8f * centre;
            const bool disc = dx * dx + dy * dy < radius * radius;
            const uint8_t* colour = colours[disc ? 1 : 0];
            std::memcpy(&pixels[(static_cast<size_t>(y) * static_cast<size_t>(side) + static_cast<size_t>(x)) * 3],
                        colour, 3);
        }
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(side);
    image.height = static_cast<png_uint_32>(side);
    image.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    // With a null buffer libpng only reports the size needed; the second call writes the data. The
    // row stride of 0 means tightly packed rows, as pixels is laid out.
    if (png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr) == 0)
        return {};
    std::vector<uint8_t> png(size);
    if (png_image_write_to_memory(&image, png.data(), &size, 0, pixels.data(), 0, nullptr) == 0)
        return {};
    png.resize(size);
    return png;
}
