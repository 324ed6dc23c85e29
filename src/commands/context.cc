/*
 * Builds a context on a runtime it owns or one it borrows; `runtime_` points at whichever is in
 * use.
 */
#include "commands/context.h"

namespace pelto::commands {

Context::Context() : Context(runtime::RuntimeOptions{}) {}

Context::Context(runtime::RuntimeOptions options)
    : owned_runtime_(std::make_unique<runtime::Runtime>(options)), runtime_(owned_runtime_.get()) {}

Context::Context(runtime::Runtime& runtime) : runtime_(&runtime) {}

Context::~Context() = default;

}  // namespace pelto::commands
