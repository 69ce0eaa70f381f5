/*
 * Registers the file family by calling each module in turn, and resets the modules that keep
 * state; file-name and program functions have no reset step.
 */
#include "functions/file_functions.h"

#include "functions/file_function_parts.h"

namespace lx {

void RegisterFileFunctions() {
  RegisterBinaryFileFunctions();
  RegisterTextFileFunctions();
  RegisterFolderFunctions();
  RegisterFileNameFunctions();
  RegisterProgramFunctions();
  RegisterRegistryFunctions();
  RegisterIniFunctions();
}

void ResetFileFunctions() {
  ResetBinaryFiles();
  ResetTextFiles();
  ResetFileSearch();
  ResetIniFile();
  ResetRegistryRoot();
}

}  // namespace lx
