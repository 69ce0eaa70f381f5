/*
 * Swaps the platform's dialogs for a RecordingDialogs while the scope lives and keeps a raw
 * pointer to it for the test. The destructor installs headless dialogs in its place.
 */
#include "support/recording_dialogs.h"

#include "platform/headless/headless_dialogs.h"

namespace lx::testing {

ScopedRecordingDialogs::ScopedRecordingDialogs() {
  auto d = std::make_unique<RecordingDialogs>();
  dialogs_ = d.get();
  platform::Platform p;
  p.dialogs = std::move(d);
  platform::Install(std::move(p));
}

ScopedRecordingDialogs::~ScopedRecordingDialogs() {
  platform::Platform p;
  p.dialogs = std::make_unique<platform::HeadlessDialogs>();
  platform::Install(std::move(p));
}

}  // namespace lx::testing
