// The network on ENet: endpoints are ENet hosts (guaranteed datagrams on
// channel 0, unguaranteed on channel 1), datagram sockets are ENet's plain
// UDP sockets.
#pragma once

#include <memory>

#include "platform/network.h"

namespace lx::platform {

std::unique_ptr<Network> MakeEnetNetwork();

}  // namespace lx::platform
