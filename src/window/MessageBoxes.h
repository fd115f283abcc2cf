#pragma once

#include <string>

namespace cfg {

// Win32 message-box flags and results, by value, so the core needs no Windows header.
inline constexpr unsigned MbOk = 0x0;
inline constexpr unsigned MbYesNo = 0x4;
inline constexpr unsigned MbIconError = 0x10;
inline constexpr unsigned MbIconWarning = 0x30;
inline constexpr unsigned MbDefButton2 = 0x100;

inline constexpr int IdOk = 1;
inline constexpr int IdYes = 6;
inline constexpr int IdNo = 7;

class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;
  // Shows a modal box; returns the button pressed, or 0 when it cannot be shown.
  virtual int ShowMessageBox(const std::string& title, const std::string& text,
                             unsigned flags = MbOk) = 0;
};

}  // namespace cfg
