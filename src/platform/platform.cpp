/*
 * Keeps one process-wide Platform, built on first use from headless dialogs and the POSIX clock
 * and system, which Install updates service by service.
 */
#include "platform/platform.h"

#include "platform/headless/headless_dialogs.h"
#include "platform/posix/posix_system.h"

namespace lx::platform {

namespace {

Platform MakeHeadless() {
  Platform p;
  p.dialogs = std::make_unique<HeadlessDialogs>();
  p.clock = std::make_unique<PosixClock>();
  p.system = std::make_unique<PosixSystem>();
  return p;
}

Platform& Current() {
  static Platform platform = MakeHeadless();
  return platform;
}

}  // namespace

Platform& Get() { return Current(); }

// Null members of the new backend leave the current service in place; replaced services are
// destroyed.
void Install(Platform platform) {
  Platform& cur = Current();
  if (platform.dialogs) cur.dialogs = std::move(platform.dialogs);
  if (platform.clock) cur.clock = std::move(platform.clock);
  if (platform.system) cur.system = std::move(platform.system);
}

}  // namespace lx::platform
