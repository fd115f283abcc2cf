/*
 * Owns the control records and searches them in creation order. Each lives in its own allocation,
 * so growth of the vector leaves pointers to it valid.
 */
#include "win32/ControlRegistry.h"

#include <algorithm>

namespace cfg {

ControlRecord& ControlRegistry::Add(HWND handle, ControlKind kind, ControlId fixedId) {
  // Two controls added with fixedId 0 get 1000 and 1001; a fixed identifier does not advance the
  // counter, and removal does not free a number.
  const ControlId id = fixedId ? fixedId : nextAssignedId_++;
  records_.push_back(std::make_unique<ControlRecord>(ControlRecord{id, handle, kind}));
  return *records_.back();
}

// Compares addresses, and the caller's reference is dangling afterwards.
void ControlRegistry::Remove(const ControlRecord& record) {
  records_.erase(std::remove_if(records_.begin(), records_.end(),
                                [&record](const auto& r) { return r.get() == &record; }),
                 records_.end());
}

ControlRecord* ControlRegistry::Find(ControlId id) {
  if (id == 0) return nullptr;
  for (auto& record : records_)
    if (record->id == id && !record->destroyed) return record.get();
  return nullptr;
}

ControlRecord* ControlRegistry::Find(HWND handle) {
  for (auto& record : records_)
    if (record->handle == handle) return record.get();
  return nullptr;
}

std::vector<HWND> ControlRegistry::Handles() const {
  std::vector<HWND> handles;
  for (const auto& record : records_)
    if (!record->destroyed) handles.push_back(record->handle);
  return handles;
}

}  // namespace cfg
