/*
 * Turns a JSON description of skeletal clips into the bytes of an animation set. fromJson fills a
 * temporary writer from the JSON tree and then calls build, which writes the version, the bone
 * names, and the clips with their tracks and keys nested in order. Clips, tracks and keys are each
 * preceded by their count, so the layout needs no offsets.
 */
#include "tools/lib/AnimationSetWriter.h"

#include "tools/lib/ToolBytes.h"

#include <json/json.h>

namespace kv {

namespace {

// Strings are a length followed by the bytes, with no terminator.
void putAnimText(std::vector<uint8_t>& out, const std::string& s)
{
    appendLittleU32(out, static_cast<uint32_t>(s.size()));
    out.insert(out.end(), s.begin(), s.end());
}

} // namespace

std::vector<uint8_t> AnimationSetWriter::build() const
{
    std::vector<uint8_t> out;
    appendLittleU32(out, static_cast<uint32_t>(version));
    if (version > 1) {
        // No count is written for the names, so there must be exactly 16: given 3 names, slots 3
        // to 15 become Bone3 to Bone15, and a 17th name is dropped.
        for (size_t i = 0; i < 16; ++i) {
            putAnimText(out, i < bones.size() ? bones[i] : "Bone" + std::to_string(i));
        }
    }
    appendLittleU32(out, static_cast<uint32_t>(clips.size()));
    for (const Clip& clip : clips) {
        putAnimText(out, clip.name);
        appendLittleF32(out, clip.duration);
        appendLittleU32(out, static_cast<uint32_t>(clip.tracks.size()));
        for (const std::vector<Key>& track : clip.tracks) {
            appendLittleU32(out, static_cast<uint32_t>(track.size()));
            for (const Key& key : track) {
                appendLittleF32(out, key.time);
                for (float r : key.rotation) {
                    appendLittleF32(out, r);
                }
                for (float t : key.translation) {
                    appendLittleF32(out, t);
                }
                // Easing is a single byte, which makes a key 4 + 16 + 12 + 1 = 33 bytes with no
                // padding.
                out.push_back(key.easing);
            }
        }
    }
    return out;
}

bool AnimationSetWriter::fromJson(const Json::Value& root, std::vector<uint8_t>& out, std::string& errors)
{
    AnimationSetWriter writer;
    // The JSON conversions throw on a value of the wrong kind, while a missing list simply loops
    // zero times. On failure out keeps its old contents, because it is assigned only after the
    // whole tree was read.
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
                    if (!readOptionalFloats(k["rotation"], key.rotation, 4) || !readOptionalFloats(k["translation"], key.translation, 3)) {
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
