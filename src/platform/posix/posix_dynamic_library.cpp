// Dynamic libraries through the system's dynamic loader.
#include <dlfcn.h>
#include <link.h>

#include "platform/dynamic_library.h"

namespace lx::platform {

LibraryHandle OpenLibrary(const std::string& path) {
  if (path.empty()) return nullptr;
  // Without a "/" the loader would search its own folders.
  const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
  return ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
}

LibraryFunction FindLibraryFunction(LibraryHandle library, const std::string& name) {
  if (library == nullptr || name.empty()) return nullptr;
  ::dlerror();
  void* address = ::dlsym(library, name.c_str());
  if (address == nullptr || ::dlerror() != nullptr) return nullptr;
  // A lookup through a handle also finds what the library's dependencies
  // export; only the library's own functions count.
  link_map* own = nullptr;
  if (::dlinfo(library, RTLD_DI_LINKMAP, &own) != 0 || own == nullptr) return nullptr;
  Dl_info info;
  link_map* holder = nullptr;
  if (::dladdr1(address, &info, reinterpret_cast<void**>(&holder), RTLD_DL_LINKMAP) == 0 ||
      holder != own) {
    return nullptr;
  }
  return reinterpret_cast<LibraryFunction>(address);
}

void CloseLibrary(LibraryHandle library) {
  if (library != nullptr) ::dlclose(library);
}

}  // namespace lx::platform
