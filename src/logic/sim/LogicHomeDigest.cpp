/*
 * Encodes the home, then the avatar if there is one, and feeds both into one running hash. The
 * order is part of the result, and only the bytes up to each stream's offset are counted.
 */
#include "logic/sim/LogicHomeDigest.h"

#include "foundation/util/Fnv1a.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/home/LogicGameHome.h"
#include "codec/ByteStream.h"

uint64_t LogicHomeDigest::compute(const LogicGameHome& home, const LogicClientAvatar* avatar)
{
    Fnv1a64 digest;
    ByteStream homeBytes(1024);
    home.encode(homeBytes);
    digest.addBytes(homeBytes.getByteArray(), static_cast<size_t>(homeBytes.getOffset()));
    if (avatar != nullptr) {
        ByteStream avatarBytes(256);
        avatar->encode(avatarBytes);
        digest.addBytes(avatarBytes.getByteArray(), static_cast<size_t>(avatarBytes.getOffset()));
    }
    return digest.value();
}
