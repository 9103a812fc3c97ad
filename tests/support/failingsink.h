#pragma once
// A tag sink that accepts `room` bytes and then refuses every write, for
// tests of writers that must fail (not report success) when output stops.

#include <cstddef>

#include "files/tagstream.h"

namespace testsupport {

class FailingTagSink : public TagSink {
 public:
  explicit FailingTagSink(std::size_t room) : room_(room) {}
  // Bytes accepted so far.
  std::size_t written = 0;

 protected:
  bool WriteBytes(const void*, std::size_t size) override {
    if (written + size > room_) return false;
    written += size;
    return true;
  }

 private:
  std::size_t room_;
};

}  // namespace testsupport
