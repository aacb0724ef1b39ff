// The graphics and sound drivers that SDL loads keep a few allocations for
// the life of the process, out of our reach; they are not the program's
// leaks, so the leak checker is told to look away while a window is made
// and taken down. Everything else in a test is still checked.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace test_support {

struct DriverAllocations {
  // Kept as a guard object in every build, also where it holds nothing.
  DriverAllocations() {}
  ~DriverAllocations() {}
#if defined(__SANITIZE_ADDRESS__)
  __lsan::ScopedDisabler not_ours;
#endif
};

}  // namespace test_support
