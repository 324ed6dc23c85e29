#pragma once

namespace pelto::runtime {

// Sets the C library allocator's thresholds for a process that answers many
// short calls on several threads: memory freed after a call is kept for the
// next one instead of being handed back to the kernel and faulted in again
// (by default every call trims its thread's heap and large replies are
// mapped and unmapped afresh). Call once at the start of main, before any
// thread is started.
void tune_allocator();

}  // namespace pelto::runtime
