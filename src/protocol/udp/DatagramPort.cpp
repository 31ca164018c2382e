/*
 * Gives the datagram interface's virtual destructor one out-of-line definition.
 */
#include "protocol/udp/DatagramPort.h"

DatagramPort::~DatagramPort() = default;
