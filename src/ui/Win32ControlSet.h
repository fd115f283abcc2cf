#pragma once

#include "ui/ControlIds.h"
#include "ui/Win32Display.h"
#include "ui/Win32Fonts.h"
#include "ui/Win32Window.h"

namespace cfg {

// Creates the fifteen controls in table order, each followed at once by its
// font, colour and tooltip, then fills the channel and period lists and
// selects their first items. Returns the identifiers assigned at creation.
AssignedControls CreateControlSet(ConfiguratorWindow& window, Win32Display& display,
                                  const WindowFonts& fonts);

}  // namespace cfg
