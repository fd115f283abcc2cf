#pragma once

#include <cstdint>

namespace cfg {

// 24-bit RGB packed as a Win32 COLORREF: red in the low byte, then green, then blue.
using Colour = std::uint32_t;

constexpr Colour Rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return static_cast<Colour>(r) | (static_cast<Colour>(g) << 8) | (static_cast<Colour>(b) << 16);
}

// "No colour": the platform's default is used.
inline constexpr Colour NoColour = 0xFFFFFFFFu;

enum class ColourKind : int { Text = 1, Background = 2 };

inline constexpr Colour PendingColor = Rgb(255, 158, 145);
inline constexpr Colour ConfirmedColor = Rgb(129, 254, 129);
inline constexpr Colour ReadoutColor = Rgb(0, 255, 255);
inline constexpr Colour AdjustedColor = Rgb(255, 183, 235);
inline constexpr Colour LogColor = Rgb(204, 252, 12);
inline constexpr Colour PortLinkedColor = Rgb(0, 200, 0);
inline constexpr Colour LinkedColor = Rgb(0, 206, 0);
inline constexpr Colour ErrorColor = Rgb(255, 0, 0);
inline constexpr Colour DeliveredColor = Rgb(255, 0, 255);

}  // namespace cfg
