/*
 * Samples a control's colors from the screen. ControlPixel reads a single point directly, while
 * BackgroundColor and InkColor each copy the client area into a ClientShot, count the colors in a
 * map and let MostFrequent choose. InkColor first calls BackgroundColor to learn which color to
 * leave out.
 */
#include "ScreenColors.h"

#include <map>
#include <vector>

#include "ProbeFailure.h"

namespace cfg::probe {

namespace {

// The control's client area copied off the screen in one BitBlt, as 32-bit
// top-down rows, which is much faster than a GetPixel per point.
class ClientShot {
 public:
  explicit ClientShot(HWND control) {
    RECT client{};
    if (!GetClientRect(control, &client)) throw ProbeFailure("the control is gone");
    width_ = client.right;
    height_ = client.bottom;
    // BackgroundColor samples from 1 to size - 2 along both edges, which takes at least 3 pixels
    // each way; at a width of 2 its bottom-edge loop would make no pass.
    if (width_ <= 2 || height_ <= 2) throw ProbeFailure("the control's client area is empty");
    POINT origin{0, 0};
    ClientToScreen(control, &origin);

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width_;
    // A negative height makes the first row the top one, as At expects: at width 100 the point (3,
    // 2) is pixel 2 * 100 + 3 = 203.
    info.bmiHeader.biHeight = -height_;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    const bool copied =
        BitBlt(memory, 0, 0, width_, height_, screen, origin.x, origin.y, SRCCOPY) != 0;
    // GDI may batch its drawing, so it is flushed before the bitmap's memory is read directly.
    GdiFlush();
    const auto* pixels = static_cast<const DWORD*>(bits);
    // The pixels are copied out because bits belongs to the bitmap and goes with DeleteObject. A
    // failed copy is reported only after the handles are released.
    if (copied && pixels) pixels_.assign(pixels, pixels + width_ * height_);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    if (!copied || pixels_.empty()) throw ProbeFailure("the screen could not be read");
  }

  int Width() const { return width_; }
  int Height() const { return height_; }

  // DIB pixels are 0x00RRGGBB; a COLORREF is 0x00BBGGRR.
  COLORREF At(int x, int y) const {
    const DWORD p = pixels_[static_cast<std::size_t>(y * width_ + x)];
    // The pixel 0x00FF8000 splits into red 255, green 128 and blue 0.
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
  }

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<DWORD> pixels_;
};

// The map runs in ascending order and only a higher count replaces the best, so a tie goes to the
// lowest COLORREF value.
COLORREF MostFrequent(const std::map<COLORREF, int>& counts) {
  COLORREF best = 0;
  int most = -1;
  for (const auto& [color, count] : counts)
    if (count > most) best = color, most = count;
  return best;
}

}  // namespace

std::string FormatColor(COLORREF color) {
  return std::to_string(GetRValue(color)) + "," + std::to_string(GetGValue(color)) + "," +
         std::to_string(GetBValue(color));
}

COLORREF ControlPixel(HWND control, int x, int y) {
  RECT client{};
  GetClientRect(control, &client);
  // In a client area of 100x20, x runs from 0 to 99 and y from 0 to 19.
  if (x < 0 || y < 0 || x >= client.right || y >= client.bottom)
    throw ProbeFailure("the point lies outside the control's client area (" +
                       std::to_string(client.right) + "x" + std::to_string(client.bottom) + ")");
  POINT point{x, y};
  ClientToScreen(control, &point);
  HDC screen = GetDC(nullptr);
  const COLORREF color = GetPixel(screen, point.x, point.y);
  ReleaseDC(nullptr, screen);
  if (color == CLR_INVALID) throw ProbeFailure("the screen could not be read");
  return color;
}

COLORREF BackgroundColor(HWND control) {
  const ClientShot shot(control);
  std::map<COLORREF, int> counts;
  // For a 100x20 client area this takes 18 points in column 98, and the next loop 98 points in row
  // 18. The corner they share counts twice.
  for (int y = 1; y < shot.Height() - 1; ++y) ++counts[shot.At(shot.Width() - 2, y)];
  for (int x = 1; x < shot.Width() - 1; ++x) ++counts[shot.At(x, shot.Height() - 2)];
  return MostFrequent(counts);
}

std::optional<COLORREF> InkColor(HWND control) {
  // The background comes from a capture of its own, so the control should not repaint between the
  // two.
  const COLORREF background = BackgroundColor(control);
  const ClientShot shot(control);
  std::map<COLORREF, int> counts;
  for (int y = 0; y < shot.Height(); ++y)
    for (int x = 0; x < shot.Width(); ++x)
      if (shot.At(x, y) != background) ++counts[shot.At(x, y)];
  if (counts.empty()) return std::nullopt;
  return MostFrequent(counts);
}

}  // namespace cfg::probe
