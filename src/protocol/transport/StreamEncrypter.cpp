/*
 * Gives the abstract cipher's virtual destructor a single out-of-line definition.
 */
#include "protocol/transport/StreamEncrypter.h"

StreamEncrypter::~StreamEncrypter() = default;
