#pragma once

#include <cstdint>

namespace cfg {

// A control is named by its identifier, which is also its Win32 child id.
using ControlId = std::int32_t;

// Controls with a fixed identifier.
inline constexpr ControlId PortCombo = 3;
inline constexpr ControlId WriteButton = 4;
inline constexpr ControlId PortStatusText = 5;
inline constexpr ControlId PeriodCombo = 6;
inline constexpr ControlId ChannelCombo = 7;
inline constexpr ControlId SendButton = 10;
inline constexpr ControlId PlusButton = 11;
inline constexpr ControlId MinusButton = 12;
inline constexpr ControlId ReadButton = 13;
inline constexpr ControlId LogBox = 14;
inline constexpr ControlId ExitButton = 15;

// The four controls created without a fixed identifier get one at creation;
// the window layer hands those values over in this record. 0 names no control.
struct AssignedControls {
  ControlId channelLabel = 0;
  ControlId periodLabel = 0;
  ControlId temperatureField = 0;
  ControlId linkStatusText = 0;
};

}  // namespace cfg
