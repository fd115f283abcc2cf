#pragma once

#include <windows.h>

#include <cstddef>
#include <vector>

namespace cfg {

// One solid brush per background colour in use, shared by reference count.
// Guarded by a critical section around every lookup, creation and release.
class BrushTable {
 public:
  BrushTable();
  ~BrushTable();
  BrushTable(const BrushTable&) = delete;
  BrushTable& operator=(const BrushTable&) = delete;

  // Takes a reference on the colour's brush, creating it on first use.
  HBRUSH Acquire(COLORREF colour);
  // Drops a reference; the brush is deleted when the last one goes.
  void Release(COLORREF colour);

  int References(COLORREF colour) const;
  HBRUSH Find(COLORREF colour) const;
  std::size_t Size() const;

 private:
  struct Entry {
    COLORREF colour;
    HBRUSH brush;
    int references;
  };
  class Guard;

  mutable CRITICAL_SECTION lock_;
  std::vector<Entry> entries_;
};

}  // namespace cfg
