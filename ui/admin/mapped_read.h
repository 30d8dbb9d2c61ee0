#pragma once
// Reading memory mapped from a file that someone else may shorten meanwhile. On POSIX systems a
// read past the file's new end raises SIGBUS; reads made through read_mapped() turn that into a
// false result instead of the end of the program. Qt-free.
//
// The code run by read_mapped() must not create objects with destructors (the fault jumps out of
// it): plain loops over the bytes, memcpy, and functions like that only.

#include <utility>

namespace mapped {

// Runs `read(context)`; false when it touched a page the file no longer has.
bool read_guarded(void (*read)(void*), void* context);

template <class F>
bool read_mapped(F& read) {
  return read_guarded([](void* f) { (*static_cast<F*>(f))(); }, &read);
}

}  // namespace mapped
