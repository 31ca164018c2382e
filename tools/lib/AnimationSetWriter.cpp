#include "tools/lib/AnimationSetWriter.h"

#include <json/json.h>

#include <cstring>

namespace kv {

namespace {

void putAnimU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
}

void putAnimF32(std::vector<uint8_t>& out, float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    putAnimU32(out, bits);
}

void putAnimText(std::vector<uint8_t>& out, const std::string& s)
{
    putAnimU32(out, static_cast<uint32_t>(s.size()));
    out.insert(out.end(), s.begin(), s.end());
}

bool animFloats(const Json::Value& v, float* out, unsigned count)
{
    if (v.isNull()) {
        return true;
    }
    if (!v.isArray() || v.size() != count) {
        return false;
    }
    for (unsigned i = 0; i < count; ++i) {
        if (!v[i].isNumeric()) {
            return false;
        }
        out[i] = v[i].asFloat();
    }
    return true;
}

} // namespace

std::vector<uint8_t> AnimationSetWriter::build() const
{
    std::vector<uint8_t> out;
    putAnimU32(out, static_cast<uint32_t>(version));
    if (version > 1) {
        for (size_t i = 0; i < 16; ++i) {
            putAnimText(out, i < bones.size() ? bones[i] : "Bone" + std::to_string(i));
        }
    }
    putAnimU32(out, static_cast<uint32_t>(clips.size()));
    for (const Clip& clip : clips) {
        putAnimText(out, clip.name);
        putAnimF32(out, clip.duration);
        putAnimU32(out, static_cast<uint32_t>(clip.tracks.size()));
        for (const std::vector<Key>& track : clip.tracks) {
            putAnimU32(out, static_cast<uint32_t>(track.size()));
            for (const Key& key : track) {
                putAnimF32(out, key.time);
                for (float r : key.rotation) {
                    putAnimF32(out, r);
                }
                for (float t : key.translation) {
                    putAnimF32(out, t);
                }
                out.push_back(key.easing);
            }
        }
    }
    return out;
}

bool AnimationSetWriter::fromJson(const Json::Value& root, std::vector<uint8_t>& out, std::string& errors)
{
    AnimationSetWriter writer;
    try {
        writer.version = root.get("version", 2).asInt();
        for (const Json::Value& bone : root["bones"]) {
            writer.bones.push_back(bone.asString());
        }
        for (const Json::Value& c : root["clips"]) {
            Clip clip;
            clip.name = c["name"].asString();
            clip.duration = c["duration"].asFloat();
            for (const Json::Value& t : c["tracks"]) {
                std::vector<Key> track;
                for (const Json::Value& k : t) {
                    Key key;
                    key.time = k["time"].asFloat();
                    key.easing = static_cast<uint8_t>(k.get("easing", 0).asUInt());
                    if (!animFloats(k["rotation"], key.rotation, 4) || !animFloats(k["translation"], key.translation, 3)) {
                        errors = "clip \"" + clip.name + "\": a rotation takes 4 numbers, a translation 3";
                        return false;
                    }
                    track.push_back(key);
                }
                clip.tracks.push_back(track);
            }
            writer.clips.push_back(clip);
        }
    } catch (const Json::Exception& e) {
        errors = e.what();
        return false;
    }
    out = writer.build();
    return true;
}

} // namespace kv
