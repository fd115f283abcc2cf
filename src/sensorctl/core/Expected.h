#pragma once

#include <optional>
#include <utility>

#include "sensorctl/core/Outcome.h"

namespace cfg::core {

// A value, or the Outcome of the failure that left none: the one shape in
// which the tool's steps that make something say why they could not.
// A step that makes nothing returns the Outcome itself.
template <typename T>
class Expected {
 public:
  Expected(T value) : value_(std::move(value)) {}  // NOLINT: a value converts, as a return
  // A failure, never Done: one given Done is kept as an unknown failure,
  // since an Expected without a value must not say it went well.
  Expected(Outcome failure) : failure_(std::move(failure)) {  // NOLINT
    if (failure_.Ok()) failure_ = Outcome::Failure(WrongUsage, "no value and no reason given");
  }

  bool Ok() const { return value_.has_value(); }
  explicit operator bool() const { return Ok(); }
  // Done with a value; the failure without one.
  const Outcome& Failure() const { return failure_; }

  T& operator*() { return *value_; }
  const T& operator*() const { return *value_; }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }
  T Take() { return std::move(*value_); }

 private:
  std::optional<T> value_;
  Outcome failure_;
};

}  // namespace cfg::core
