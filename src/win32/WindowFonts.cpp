#include "win32/WindowFonts.h"

namespace cfg {

int FontHeightForPoints(int points, int dotsPerInch) {
  return -MulDiv(points, dotsPerInch, 72);
}

UniqueFont CreatePointFont(HDC screen, const char* face, int points, bool bold) {
  if (!screen) return nullptr;
  const int height = FontHeightForPoints(points, GetDeviceCaps(screen, LOGPIXELSY));
  return UniqueFont(CreateFontA(height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                                DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                DEFAULT_QUALITY, 0, face));
}

WindowFonts WindowFonts::Load() {
  WindowFonts fonts;
  // One screen DC for all three: a display DC costs about 0.4 ms under Wine.
  HDC screen = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  // Button and label fonts are alike but separate objects.
  fonts.button = CreatePointFont(screen, "Arial", 10, false);
  fonts.label = CreatePointFont(screen, "Arial", 10, false);
  fonts.readout = CreatePointFont(screen, "WST_Engl", 24, true);
  if (screen) DeleteDC(screen);
  return fonts;
}

HFONT WindowFonts::For(ControlFont font) const {
  switch (font) {
    case ControlFont::Button: return button.get();
    case ControlFont::Label: return label.get();
    case ControlFont::Readout: return readout.get();
    case ControlFont::DefaultGui: break;
  }
  return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

}  // namespace cfg
