/*
 * Shares GDI brushes between holders through one list of entries searched by color, each with a
 * reference count. Acquire and Release are paired by color, not by handle. The scoped guard holds
 * the lock until a method returns, early returns included.
 */
#include "win32/BrushTable.h"

#include <algorithm>

namespace cfg {

class BrushTable::Guard {
 public:
  explicit Guard(CRITICAL_SECTION& lock) : lock_(lock) { EnterCriticalSection(&lock_); }
  ~Guard() { LeaveCriticalSection(&lock_); }

 private:
  CRITICAL_SECTION& lock_;
};

BrushTable::BrushTable() { InitializeCriticalSection(&lock_); }

BrushTable::~BrushTable() {
  for (const Entry& entry : entries_) DeleteObject(entry.brush);
  DeleteCriticalSection(&lock_);
}

HBRUSH BrushTable::Acquire(COLORREF color) {
  Guard guard(lock_);
  for (Entry& entry : entries_)
    if (entry.color == color) {
      ++entry.references;
      return entry.brush;
    }
  HBRUSH brush = CreateSolidBrush(color);
  // A failed creation is not stored, so the caller gets null and holds no reference.
  if (brush) entries_.push_back({color, brush, 1});
  return brush;
}

void BrushTable::Release(COLORREF color) {
  Guard guard(lock_);
  auto it = std::find_if(entries_.begin(), entries_.end(),
                         [color](const Entry& e) { return e.color == color; });
  if (it == entries_.end()) return;
  // After two Acquires of one color the count is 2: the first Release stops here at 1, the second
  // reaches 0 and deletes the brush.
  if (--it->references > 0) return;
  DeleteObject(it->brush);
  entries_.erase(it);
}

int BrushTable::References(COLORREF color) const {
  Guard guard(lock_);
  for (const Entry& entry : entries_)
    if (entry.color == color) return entry.references;
  return 0;
}

HBRUSH BrushTable::Find(COLORREF color) const {
  Guard guard(lock_);
  for (const Entry& entry : entries_)
    if (entry.color == color) return entry.brush;
  return nullptr;
}

std::size_t BrushTable::Size() const {
  Guard guard(lock_);
  return entries_.size();
}

}  // namespace cfg
