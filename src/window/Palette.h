#pragma once

#include <cstdint>

namespace cfg {

// 24-bit RGB packed as a Win32 COLORREF: red in the low byte, then green, then blue.
using Color = std::uint32_t;

constexpr Color Rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return static_cast<Color>(r) | (static_cast<Color>(g) << 8) | (static_cast<Color>(b) << 16);
}

// "No color": the platform's default is used.
inline constexpr Color NoColor = 0xFFFFFFFFu;

enum class ColorKind : int { Text = 1, Background = 2 };

inline constexpr Color PendingColor = Rgb(255, 158, 145);
inline constexpr Color ConfirmedColor = Rgb(129, 254, 129);
inline constexpr Color ReadoutColor = Rgb(0, 255, 255);
inline constexpr Color AdjustedColor = Rgb(255, 183, 235);
inline constexpr Color LogColor = Rgb(204, 252, 12);
inline constexpr Color PortLinkedColor = Rgb(0, 200, 0);
inline constexpr Color LinkedColor = Rgb(0, 206, 0);
inline constexpr Color ErrorColor = Rgb(255, 0, 0);
inline constexpr Color DeliveredColor = Rgb(255, 0, 255);

}  // namespace cfg
