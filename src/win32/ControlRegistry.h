#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "window/ControlIds.h"
#include "window/ControlLayout.h"
#include "win32/ControlRecord.h"

namespace cfg {

// The first identifier handed to a control created without a fixed one;
// above every fixed identifier.
inline constexpr ControlId FirstAssignedId = 1000;

// The records of the window's controls, found by identifier or by handle.
class ControlRegistry {
 public:
  ControlRegistry() = default;
  ControlRegistry(const ControlRegistry&) = delete;
  ControlRegistry& operator=(const ControlRegistry&) = delete;

  // Records a control just created; fixedId 0 asks for an assigned identifier.
  // The record stays at the same address until it is removed.
  ControlRecord& Add(HWND handle, ControlKind kind, ControlId fixedId);
  void Remove(const ControlRecord& record);

  // By identifier: a control being destroyed is no longer found.
  ControlRecord* Find(ControlId id);
  // By handle: found until its record is removed.
  ControlRecord* Find(HWND handle);
  // The controls not being destroyed, in creation order.
  std::vector<HWND> Handles() const;

  template <typename Visit>
  void ForEach(Visit visit) {
    for (auto& record : records_) visit(*record);
  }

 private:
  std::vector<std::unique_ptr<ControlRecord>> records_;
  ControlId nextAssignedId_ = FirstAssignedId;
};

}  // namespace cfg
