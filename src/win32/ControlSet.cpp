#include "win32/ControlSet.h"

#include "window/ControlLayout.h"

namespace cfg {

namespace {

void Remember(AssignedControls& assigned, AssignedRole role, ControlId id) {
  switch (role) {
    case AssignedRole::ChannelLabel: assigned.channelLabel = id; break;
    case AssignedRole::PeriodLabel: assigned.periodLabel = id; break;
    case AssignedRole::TemperatureField: assigned.temperatureField = id; break;
    case AssignedRole::LinkStatusText: assigned.linkStatusText = id; break;
    case AssignedRole::None: break;
  }
}

template <typename Items>
void Fill(Win32Display& display, ControlId list, const Items& items) {
  for (const char* item : items) display.AddItem(list, -1, item);
  display.SelectItem(list, 0);
}

}  // namespace

AssignedControls CreateControlSet(ConfiguratorWindow& window, Win32Display& display,
                                  const WindowFonts& fonts) {
  AssignedControls assigned;
  WindowControls& controls = window.Controls();
  for (const ControlRow& row : ControlTable) {
    const ControlId id = controls.Create(row.kind, row.fixedId, row.x, row.y, row.width,
                                         row.height, row.text, fonts.For(row.font));
    Remember(assigned, row.role, id);
    if (!id) continue;
    if (row.background != NoColor) display.SetColor(id, ColorKind::Background, row.background);
    if (row.tooltip) window.Tips().Set(controls.Find(id)->handle, row.tooltip);
  }
  Fill(display, ChannelCombo, ChannelItems);
  Fill(display, PeriodCombo, PeriodItems);
  // Shown only now: every creation, font and list message above would cost
  // a redraw of a visible window. No message is dispatched before the main
  // loop, so the user sees the same window at the same moment.
  window.Show();
  return assigned;
}

}  // namespace cfg
