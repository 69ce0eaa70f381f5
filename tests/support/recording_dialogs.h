// A message-box backend for tests: records every message and answers with
// the request's default button (or a scripted answer).
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace lx::testing {

class RecordingDialogs : public platform::Dialogs {
 public:
  platform::Button ShowMessage(const platform::MessageRequest& request) override {
    messages.push_back(request.text);
    requests.push_back(request);
    if (!answers.empty()) {
      platform::Button b = answers.front();
      answers.pop_front();
      return b;
    }
    return request.default_button;
  }
  std::vector<std::string> messages;
  std::vector<platform::MessageRequest> requests;
  std::deque<platform::Button> answers;
};

// Installs a RecordingDialogs for the lifetime of the object and puts the
// headless one back afterwards.
class ScopedRecordingDialogs {
 public:
  ScopedRecordingDialogs();
  ~ScopedRecordingDialogs();
  RecordingDialogs& operator*() { return *dialogs_; }
  RecordingDialogs* operator->() { return dialogs_; }

 private:
  RecordingDialogs* dialogs_;
};

}  // namespace lx::testing
