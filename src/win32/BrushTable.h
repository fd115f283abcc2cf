#pragma once

#include <windows.h>

#include <cstddef>
#include <vector>

namespace cfg {

// One solid brush per background color in use, shared by reference count.
// Guarded by a critical section around every lookup, creation and release.
class BrushTable {
 public:
  BrushTable();
  ~BrushTable();
  BrushTable(const BrushTable&) = delete;
  BrushTable& operator=(const BrushTable&) = delete;

  // Takes a reference on the color's brush, creating it on first use.
  HBRUSH Acquire(COLORREF color);
  // Drops a reference; the brush is deleted when the last one goes.
  void Release(COLORREF color);

  int References(COLORREF color) const;
  HBRUSH Find(COLORREF color) const;
  std::size_t Size() const;

 private:
  struct Entry {
    COLORREF color;
    HBRUSH brush;
    int references;
  };
  class Guard;

  mutable CRITICAL_SECTION lock_;
  std::vector<Entry> entries_;
};

}  // namespace cfg
