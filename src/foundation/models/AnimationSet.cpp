#include "foundation/models/AnimationSet.h"

#include "foundation/resources/ResourcePack.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace kv {

namespace {

// Little-endian values front to back; the first fault sticks and every
// later read gives zero.
class AnimationSetReader {
public:
    AnimationSetReader(const uint8_t* bytes, size_t size) : m_bytes(bytes), m_left(size) {}

    size_t left() const { return m_left; }
    int error() const { return m_error; }
    void fail(int error)
    {
        if (m_error == AnimationSet::ERROR_NONE) {
            m_error = error;
        }
    }
    uint32_t u32()
    {
        uint8_t b[4] = {0, 0, 0, 0};
        take(b, 4);
        return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
               static_cast<uint32_t>(b[3]) << 24;
    }
    int32_t i32() { return static_cast<int32_t>(u32()); }
    float f32()
    {
        const uint32_t bits = u32();
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }
    // A float that must be finite.
    float finite()
    {
        const float f = f32();
        if (!std::isfinite(f)) {
            fail(AnimationSet::ERROR_VALUE);
            return 0.0f;
        }
        return f;
    }
    uint8_t u8()
    {
        uint8_t b = 0;
        take(&b, 1);
        return b;
    }
    // An int32 length and that many bytes; 0 or less is empty.
    std::string text()
    {
        const int32_t length = i32();
        if (length <= 0 || m_error != AnimationSet::ERROR_NONE) {
            return {};
        }
        if (static_cast<uint32_t>(length) > m_left) {
            fail(AnimationSet::ERROR_TRUNCATED);
            return {};
        }
        std::string s(reinterpret_cast<const char*>(m_bytes), static_cast<size_t>(length));
        m_bytes += length;
        m_left -= static_cast<size_t>(length);
        return s;
    }
    // A count of records of at least `minBytes` each that the bytes left can hold; -1 otherwise.
    int32_t count(uint32_t minBytes)
    {
        const int32_t n = i32();
        if (m_error != AnimationSet::ERROR_NONE) {
            return -1;
        }
        if (n < 0 || static_cast<uint64_t>(n) * minBytes > m_left) {
            fail(AnimationSet::ERROR_COUNT);
            return -1;
        }
        return n;
    }

private:
    void take(uint8_t* out, size_t n)
    {
        if (m_error != AnimationSet::ERROR_NONE) {
            return;
        }
        if (n > m_left) {
            fail(AnimationSet::ERROR_TRUNCATED);
            return;
        }
        std::memcpy(out, m_bytes, n);
        m_bytes += n;
        m_left -= n;
    }

    const uint8_t* m_bytes;
    size_t m_left;
    int m_error = AnimationSet::ERROR_NONE;
};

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
    s = s > 1.0f ? 1.0f : (s < -1.0f ? -1.0f : s);
    const float pitch = -std::asin(s);
    const float yaw = -std::atan2(2.0f * (x * y + w * z), w * w + x * x - y * y - z * z);
    const float cr = std::cos(roll * 0.5f);
    const float sr = std::sin(roll * 0.5f);
    const float cp = std::cos(pitch * 0.5f);
    const float sp = std::sin(pitch * 0.5f);
    const float cy = std::cos(yaw * 0.5f);
    const float sy = std::sin(yaw * 0.5f);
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

void readAnimationKey(AnimationSetReader& in, AnimationKey& key)
{
    key.time = in.finite();
    for (float& r : key.rotation) {
        r = in.finite();
    }
    for (float& t : key.translation) {
        t = in.finite();
    }
    key.easing = in.u8();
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
    m_animations.clear();
}

const Animation* AnimationSet::animation(int index) const
{
    return index >= 0 && index < count() ? m_animations[static_cast<size_t>(index)].get() : nullptr;
}

const std::string& AnimationSet::boneName(int index) const
{
    static const std::string kNoBone;
    return index >= 0 && index < BONES ? m_boneNames[index] : kNoBone;
}

int AnimationSet::load(const char* fileName, int options)
{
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
    AnimationSetReader in(bytes, size);
    std::string names[BONES];
    const int32_t version = in.i32();
    if (version > 1) {
        for (std::string& name : names) {
            name = in.text();
        }
    }
    // A clip is at least its name length, duration and track count.
    const int32_t clips = in.count(12);
    std::vector<std::unique_ptr<Animation>> read;
    for (int32_t c = 0; c < clips && in.error() == ERROR_NONE; ++c) {
        auto animation = std::make_unique<Animation>();
        animation->name = in.text();
        animation->duration = in.finite();
        if (animation->duration < 0.0f) {
            in.fail(ERROR_VALUE);
        }
        const int32_t tracks = in.count(4);
        animation->addTracks(tracks);
        for (int32_t t = 0; t < tracks && in.error() == ERROR_NONE; ++t) {
            const int32_t keys = in.count(KEY_BYTES);
            std::vector<AnimationKey>& track = animation->tracks[static_cast<size_t>(t)];
            track.resize(keys < 0 ? 0 : static_cast<size_t>(keys));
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
        if ((options & OPTION_MIRROR) != 0 && animation->tracks.size() > 5) {
            std::swap(animation->tracks[3], animation->tracks[5]);
        }
        read.push_back(std::move(animation));
    }
    if (in.error() == ERROR_NONE && in.left() != 0) {
        in.fail(ERROR_TRAILING);
    }
    m_error = in.error();
    if (m_error != ERROR_NONE) {
        return m_error;
    }
    m_animations = std::move(read);
    if (version > 1) {
        for (int i = 0; i < BONES; ++i) {
            m_boneNames[i] = std::move(names[i]);
        }
    }
    return ERROR_NONE;
}

} // namespace kv
