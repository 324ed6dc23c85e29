#include "zuvdb/client_library.h"

#include <dlfcn.h>

#include "zuvdb/texts.h"

namespace pelto::zuvdb::client_library {
namespace {

std::string loader_error() {
  const char* text = ::dlerror();
  return texts::client_library_not_loaded(text != nullptr ? text : "unknown error");
}

}  // namespace

Result<void*> open(const char* soname) {
  // Its own symbols stay out of the global scope: only the pointers reach them.
  void* handle = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return fail(loader_error());
  return handle;
}

Result<void*> find(void* handle, const char* name) {
  ::dlerror();
  void* address = ::dlsym(handle, name);
  if (address == nullptr) return fail(loader_error());
  return address;
}

}  // namespace pelto::zuvdb::client_library
