#include "os/shared_library.h"

#include <dlfcn.h>

#include "os/texts.h"

namespace pelto::os::shared_library {
namespace {

std::string loader_error() {
  const char* text = ::dlerror();
  return std::string(text != nullptr ? std::string_view(text) : texts::kUnknownLoaderError);
}

}  // namespace

std::expected<void*, std::string> open(const char* soname) {
  // Its own symbols stay out of the global scope: only the pointers reach them.
  void* handle = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return std::unexpected(loader_error());
  return handle;
}

std::expected<void*, std::string> find(void* handle, const char* name) {
  ::dlerror();
  void* address = ::dlsym(handle, name);
  if (address == nullptr) return std::unexpected(loader_error());
  return address;
}

}  // namespace pelto::os::shared_library
