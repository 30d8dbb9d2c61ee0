#pragma once
// A wait the user would notice (a screen built over a large institute, a check of a password)
// shows the busy pointer for as long as this object lives. Nested ones are fine.

class BusyPointer {
 public:
  BusyPointer();
  ~BusyPointer();
  BusyPointer(const BusyPointer&) = delete;
  BusyPointer& operator=(const BusyPointer&) = delete;
};
