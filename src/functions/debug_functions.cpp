#include "functions/debug_functions.h"

#include <cstdio>

#include "code/function_registry.h"

namespace lx {

namespace {

// show_debug_message(str): the text and a line break on standard output.
void ShowDebugMessage(CInstance*, CInstance*, int, RValue&, RValue* args) {
  std::string_view text = args[0].text();
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

}  // namespace

void RegisterDebugFunctions() { RegisterFunction("show_debug_message", ShowDebugMessage, 1); }

}  // namespace lx
