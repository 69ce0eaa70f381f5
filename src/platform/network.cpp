/*
 * Keeps one process-wide network in a function-local static, made as the ENet backend on the first
 * GetNetwork call and replaceable by InstallNetwork.
 */
#include "platform/network.h"

#include "platform/enet/enet_network.h"

namespace lx::platform {

namespace {

std::unique_ptr<Network>& Current() {
  static std::unique_ptr<Network> network;
  return network;
}

}  // namespace

std::string DottedQuad(uint32_t ip) {
  return std::to_string(ip >> 24) + "." + std::to_string((ip >> 16) & 255) + "." +
         std::to_string((ip >> 8) & 255) + "." + std::to_string(ip & 255);
}

Network& GetNetwork() {
  std::unique_ptr<Network>& network = Current();
  if (!network) network = MakeEnetNetwork();
  return *network;
}

void InstallNetwork(std::unique_ptr<Network> network) { Current() = std::move(network); }

}  // namespace lx::platform
