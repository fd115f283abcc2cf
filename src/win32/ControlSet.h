#pragma once

#include "window/ControlIds.h"
#include "win32/ConfiguratorWindow.h"
#include "win32/Win32Display.h"
#include "win32/WindowFonts.h"

namespace cfg {

// Creates the fifteen controls in table order, each with its font and
// followed at once by its color and tooltip, then fills the channel and
// period lists, selects their first items and shows the window. Returns the
// identifiers assigned at creation.
AssignedControls CreateControlSet(ConfiguratorWindow& window, Win32Display& display,
                                  const WindowFonts& fonts);

}  // namespace cfg
