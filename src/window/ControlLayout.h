#pragma once

#include <array>

#include "protocol/AllowedValues.h"
#include "window/ControlIds.h"
#include "window/Palette.h"
#include "window/Texts.h"

namespace cfg {

enum class ControlKind { PushButton, DropDownList, StaticText, ReadOnlyEdit, ReadOnlyRichEdit };
enum class ControlFont { DefaultGui, Button, Label, Readout };

// Which of the four controls without a fixed identifier a row creates.
enum class AssignedRole { None, ChannelLabel, PeriodLabel, TemperatureField, LinkStatusText };

struct ControlRow {
  const char* name;
  ControlId fixedId;  // 0: assigned at creation
  AssignedRole role;
  ControlKind kind;
  int x, y, width, height;
  const char* text;
  ControlFont font;
  Color background;  // NoColor: none set at creation
  const char* tooltip;  // nullptr: none
};

inline constexpr int ClientWidth = 308;
inline constexpr int ClientHeight = 232;

// The window's controls in creation order, which is also the Tab order.
inline constexpr std::array<ControlRow, 15> ControlTable{{
    {"SendButton", SendButton, AssignedRole::None, ControlKind::PushButton, 208, 120, 92, 28,
     SendCaption, ControlFont::Button, NoColor, SendTip},
    {"ReadButton", ReadButton, AssignedRole::None, ControlKind::PushButton, 208, 152, 92, 28,
     ReadCaption, ControlFont::Button, NoColor, ReadTip},
    {"WriteButton", WriteButton, AssignedRole::None, ControlKind::PushButton, 208, 48, 92, 56,
     WriteCaption, ControlFont::Button, NoColor, WriteTip},
    {"ChannelCombo", ChannelCombo, AssignedRole::None, ControlKind::DropDownList, 148, 124, 52,
     20, "", ControlFont::DefaultGui, NoColor, nullptr},
    {"PeriodCombo", PeriodCombo, AssignedRole::None, ControlKind::DropDownList, 148, 152, 52, 20,
     "", ControlFont::DefaultGui, NoColor, nullptr},
    {"ChannelLabel", 0, AssignedRole::ChannelLabel, ControlKind::StaticText, 8, 124, 128, 20,
     ChannelCaption, ControlFont::Label, PendingColor, nullptr},
    {"PeriodLabel", 0, AssignedRole::PeriodLabel, ControlKind::StaticText, 8, 152, 128, 20,
     PeriodCaption, ControlFont::Label, PendingColor, nullptr},
    {"TemperatureField", 0, AssignedRole::TemperatureField, ControlKind::ReadOnlyEdit, 8, 56, 126,
     40, "", ControlFont::Readout, ReadoutColor, nullptr},
    {"PlusButton", PlusButton, AssignedRole::None, ControlKind::PushButton, 156, 48, 40, 24, PlusCaption,
     ControlFont::Readout, NoColor, CorrectionTip},
    {"MinusButton", MinusButton, AssignedRole::None, ControlKind::PushButton, 156, 80, 40, 24, MinusCaption,
     ControlFont::Readout, NoColor, CorrectionTip},
    {"PortCombo", PortCombo, AssignedRole::None, ControlKind::DropDownList, 12, 192, 60, 24, "",
     ControlFont::DefaultGui, NoColor, nullptr},
    {"PortStatusText", PortStatusText, AssignedRole::None, ControlKind::StaticText, 88, 192, 112,
     24, "", ControlFont::DefaultGui, NoColor, nullptr},
    {"LinkStatusText", 0, AssignedRole::LinkStatusText, ControlKind::StaticText, 172, 8, 128, 24,
     "", ControlFont::DefaultGui, NoColor, nullptr},
    {"LogBox", LogBox, AssignedRole::None, ControlKind::ReadOnlyRichEdit, 8, 4, 124, 44, "",
     ControlFont::DefaultGui, LogColor, nullptr},
    {"ExitButton", ExitButton, AssignedRole::None, ControlKind::PushButton, 260, 188, 36, 28,
     ExitCaption, ControlFont::DefaultGui, NoColor, ExitTip},
}};

}  // namespace cfg
