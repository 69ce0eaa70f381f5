// The modules behind RegisterFileFunctions, each registering its own
// functions and able to go back to its state at program start.
#pragma once

namespace lx {

void RegisterBinaryFileFunctions();
void ResetBinaryFiles();

void RegisterTextFileFunctions();
void ResetTextFiles();

void RegisterFolderFunctions();
void ResetFileSearch();

void RegisterFileNameFunctions();

void RegisterIniFunctions();
void ResetIniFile();

void RegisterRegistryFunctions();
void ResetRegistryRoot();

void RegisterProgramFunctions();

}  // namespace lx
