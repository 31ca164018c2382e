/*
 * Parses a little-endian animation set into clips of per-bone key tracks, optionally mirrored.
 * load() fetches the resource and hands its bytes to read(), which builds everything in local
 * variables and moves it into the set only after the whole input has passed. The reader's fault
 * becomes the set's error code in one place at the end. Bone names live apart from the clips:
 * clearing the set or a refused file leaves them as they were.
 */
#include "foundation/models/AnimationSet.h"

#include "foundation/resources/ResourcePack.h"
#include "foundation/util/LittleEndianReader.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace kv {

namespace {

// The set's error for a fault of the reader.
int animationSetError(int fault)
{
    switch (fault) {
    case LittleEndianReader::FAULT_NONE: return AnimationSet::ERROR_NONE;
    case LittleEndianReader::FAULT_TRUNCATED: return AnimationSet::ERROR_TRUNCATED;
    case LittleEndianReader::FAULT_COUNT: return AnimationSet::ERROR_COUNT;
    default: return AnimationSet::ERROR_VALUE;
    }
}

// An int32 length and that many bytes; 0 or less is empty.
std::string readAnimationText(LittleEndianReader& in)
{
    const int32_t length = in.i32();
    if (length <= 0 || !in.ok()) {
        return {};
    }
    // A length beyond the bytes left gives an empty string here instead of a huge allocation, and
    // the size mismatch below turns it into a fault.
    std::string s(static_cast<size_t>(length) <= in.left() ? static_cast<size_t>(length) : 0, '\0');
    if (s.size() != static_cast<size_t>(length)) {
        in.fail(LittleEndianReader::FAULT_TRUNCATED);
        return {};
    }
    in.take(s.data(), s.size());
    return s;
}

// The rotation with its pitch and yaw negated, through roll, pitch and yaw
// and back: the figure's limbs seen in a mirror.
void mirrorAnimationRotation(float q[4])
{
    const float x = q[0];
    const float y = q[1];
    const float z = q[2];
    const float w = q[3];
    const float roll = std::atan2(2.0f * (x * w + z * y), w * w - x * x - y * y + z * z);
    float s = 2.0f * (w * y - x * z);
    // Rounding can push the sine slightly past 1 or -1, where asin would return NaN.
    s = s > 1.0f ? 1.0f : (s < -1.0f ? -1.0f : s);
    const float pitch = -std::asin(s);
    const float yaw = -std::atan2(2.0f * (x * y + w * z), w * w + x * x - y * y - z * z);
    const float cr = std::cos(roll * 0.5f);
    const float sr = std::sin(roll * 0.5f);
    const float cp = std::cos(pitch * 0.5f);
    const float sp = std::sin(pitch * 0.5f);
    const float cy = std::cos(yaw * 0.5f);
    const float sy = std::sin(yaw * 0.5f);
    // Rebuilds the quaternion from the half angles. A pure yaw of 90 degrees, (0, 0, 0.707,
    // 0.707), comes out as (0, 0, -0.707, 0.707), while a pure roll stays as it was.
    q[0] = sr * cp * cy - cr * sp * sy;
    q[1] = cr * sp * cy + sr * cp * sy;
    q[2] = cr * cp * sy - sr * sp * cy;
    q[3] = cr * cp * cy + sr * sp * sy;
    const float square = q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3];
    if (square != 1.0f && square > 0.0f) {
        const float length = std::sqrt(square);
        for (int i = 0; i < 4; ++i) {
            q[i] /= length;
        }
    }
}

void readAnimationKey(LittleEndianReader& in, AnimationKey& key)
{
    // The read order is the file layout: 4 bytes of time, 16 of rotation, 12 of translation and 1
    // of easing make the 33 of KEY_BYTES, which must change along with it.
    key.time = in.finite();
    in.finite(key.rotation, 4);
    in.finite(key.translation, 3);
    key.easing = in.u8();
    // The file stores no flags, so they are derived: rotation is always set, translation only when
    // some component is not zero. Between two keys without translation the player writes zeros
    // instead of blending.
    key.flags = AnimationKey::HAS_ROTATION;
    if (key.translation[0] != 0.0f || key.translation[1] != 0.0f || key.translation[2] != 0.0f) {
        key.flags |= AnimationKey::HAS_TRANSLATION;
    }
}

} // namespace

const char* AnimationSet::describeError(int error)
{
    switch (error) {
    case ERROR_NONE: return "none";
    case ERROR_MISSING: return "missing";
    case ERROR_TRUNCATED: return "cut short";
    case ERROR_COUNT: return "bad count";
    case ERROR_VALUE: return "bad value";
    case ERROR_TRAILING: return "trailing bytes";
    default: return "unknown";
    }
}

AnimationSet::AnimationSet()
{
    resetBoneNames();
}

AnimationSet::~AnimationSet() = default;

void AnimationSet::resetBoneNames()
{
    for (int i = 0; i < BONES; ++i) {
        m_boneNames[i] = "Bone" + std::to_string(i);
    }
}

void AnimationSet::clear()
{
    // Destroys the clips, so a pointer obtained from animation(), such as the one an
    // AnimationPlayer holds, must not be used afterwards.
    m_animations.clear();
}

const Animation* AnimationSet::animation(int index) const
{
    return index >= 0 && index < count() ? m_animations[static_cast<size_t>(index)].get() : nullptr;
}

const std::string& AnimationSet::boneName(int index) const
{
    // Static, so the reference returned for an index out of range stays valid after the call.
    static const std::string kNoBone;
    return index >= 0 && index < BONES ? m_boneNames[index] : kNoBone;
}

int AnimationSet::load(const char* fileName, int options)
{
    // Done before the resource is fetched, so a missing one also leaves the set empty.
    clear();
    uint32_t length = 0;
    std::string why;
    const std::unique_ptr<uint8_t[]> bytes(f::ResourcePack::readWhole(fileName, 0, 0, length, why));
    if (bytes == nullptr) {
        m_error = ERROR_MISSING;
        return 0;
    }
    return read(bytes.get(), length, options) == ERROR_NONE ? 1 : 0;
}

int AnimationSet::read(const uint8_t* bytes, size_t size, int options)
{
    clear();
    LittleEndianReader in(bytes, size);
    // Held locally until the file is accepted, so a refused one cannot leave half of its names
    // behind.
    std::string names[BONES];
    const int32_t version = in.i32();
    // Only versions above 1 carry the 16 names; otherwise the clip count follows the version
    // directly.
    if (version > 1) {
        for (std::string& name : names) {
            name = readAnimationText(in);
        }
    }
    // A clip is at least its name length, duration and track count.
    const uint32_t clips = in.count(12);
    std::vector<std::unique_ptr<Animation>> read;
    for (uint32_t c = 0; c < clips && in.ok(); ++c) {
        auto animation = std::make_unique<Animation>();
        animation->name = readAnimationText(in);
        animation->duration = in.finite();
        // A length of 0 is accepted; the player copes with it by restarting at 0.
        if (animation->duration < 0.0f) {
            in.fail(LittleEndianReader::FAULT_VALUE);
        }
        // Each track takes at least the 4 bytes of its own key count.
        const uint32_t tracks = in.count(4);
        animation->addTracks(static_cast<int>(tracks));
        for (uint32_t t = 0; t < tracks && in.ok(); ++t) {
            std::vector<AnimationKey>& track = animation->tracks[t];
            // Passing the key size ties the count to the bytes left before memory is reserved: 100
            // bytes can hold at most 3 keys of 33.
            track.resize(in.count(KEY_BYTES));
            for (AnimationKey& key : track) {
                readAnimationKey(in, key);
                if ((options & OPTION_MIRROR) != 0) {
                    mirrorAnimationRotation(key.rotation);
                }
            }
        }
        // Mirrored, the limbs of one side take the other side's motion.
        if ((options & OPTION_MIRROR) != 0 && animation->tracks.size() > 4) {
            std::swap(animation->tracks[2], animation->tracks[4]);
        }
        // Checked apart from the first pair: a clip with exactly 5 tracks swaps 2 with 4 and
        // leaves 3 in place.
        if ((options & OPTION_MIRROR) != 0 && animation->tracks.size() > 5) {
            std::swap(animation->tracks[3], animation->tracks[5]);
        }
        read.push_back(std::move(animation));
    }
    // Faults from all the reads above are collected here; the loops merely stop early on one.
    m_error = animationSetError(in.fault());
    if (m_error == ERROR_NONE && in.left() != 0) {
        m_error = ERROR_TRAILING;
    }
    if (m_error != ERROR_NONE) {
        return m_error;
    }
    m_animations = std::move(read);
    // After a file without names the set keeps those it had, be they the defaults or an earlier
    // file's; resetBoneNames() restores the defaults.
    if (version > 1) {
        for (int i = 0; i < BONES; ++i) {
            m_boneNames[i] = std::move(names[i]);
        }
    }
    return ERROR_NONE;
}

} // namespace kv
