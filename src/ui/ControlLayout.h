#pragma once

#include <array>

#include "ui/ControlIds.h"
#include "ui/Palette.h"
#include "ui/WindowTitle.h"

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
  Colour background;  // NoColour: none set at creation
  const char* tooltip;  // nullptr: none
};

inline constexpr int ClientWidth = 308;
inline constexpr int ClientHeight = 232;

inline constexpr char SendTip[] = "Отправляет установленные значения в датчик";
inline constexpr char ReadTip[] = "Считывает данные с датчика";
inline constexpr char WriteTip[] = "Запись параметров в EEPROM датчика";
inline constexpr char CorrectionTip[] = "меняет коэфициент поправки температуры";
inline constexpr char ExitTip[] = "вывод термодатчика из програмного режима";

// The window's controls in creation order, which is also the Tab order.
inline constexpr std::array<ControlRow, 15> ControlTable{{
    {"SendButton", SendButton, AssignedRole::None, ControlKind::PushButton, 208, 120, 92, 28,
     "ОТПРАВИТЬ", ControlFont::Button, NoColour, SendTip},
    {"ReadButton", ReadButton, AssignedRole::None, ControlKind::PushButton, 208, 152, 92, 28,
     "СЧИТАТЬ", ControlFont::Button, NoColour, ReadTip},
    {"WriteButton", WriteButton, AssignedRole::None, ControlKind::PushButton, 208, 48, 92, 56,
     "ЗАПИСАТЬ", ControlFont::Button, NoColour, WriteTip},
    {"ChannelCombo", ChannelCombo, AssignedRole::None, ControlKind::DropDownList, 148, 124, 52,
     20, "", ControlFont::DefaultGui, NoColour, nullptr},
    {"PeriodCombo", PeriodCombo, AssignedRole::None, ControlKind::DropDownList, 148, 152, 52, 20,
     "", ControlFont::DefaultGui, NoColour, nullptr},
    {"ChannelLabel", 0, AssignedRole::ChannelLabel, ControlKind::StaticText, 8, 124, 128, 20,
     "  НОМЕР КАНАЛА", ControlFont::Label, PendingColor, nullptr},
    {"PeriodLabel", 0, AssignedRole::PeriodLabel, ControlKind::StaticText, 8, 152, 128, 20,
     "ПЕРИОД ПОСЫЛОК", ControlFont::Label, PendingColor, nullptr},
    {"TemperatureField", 0, AssignedRole::TemperatureField, ControlKind::ReadOnlyEdit, 8, 56, 126,
     40, "", ControlFont::Readout, ReadoutColor, nullptr},
    {"PlusButton", PlusButton, AssignedRole::None, ControlKind::PushButton, 156, 48, 40, 24, "+",
     ControlFont::Readout, NoColour, CorrectionTip},
    {"MinusButton", MinusButton, AssignedRole::None, ControlKind::PushButton, 156, 80, 40, 24, "-",
     ControlFont::Readout, NoColour, CorrectionTip},
    {"PortCombo", PortCombo, AssignedRole::None, ControlKind::DropDownList, 12, 192, 60, 24, "",
     ControlFont::DefaultGui, NoColour, nullptr},
    {"PortStatusText", PortStatusText, AssignedRole::None, ControlKind::StaticText, 88, 192, 112,
     24, "", ControlFont::DefaultGui, NoColour, nullptr},
    {"LinkStatusText", 0, AssignedRole::LinkStatusText, ControlKind::StaticText, 172, 8, 128, 24,
     "", ControlFont::DefaultGui, NoColour, nullptr},
    {"LogBox", LogBox, AssignedRole::None, ControlKind::ReadOnlyRichEdit, 8, 4, 124, 44, "",
     ControlFont::DefaultGui, LogColor, nullptr},
    {"ExitButton", ExitButton, AssignedRole::None, ControlKind::PushButton, 260, 188, 36, 28,
     "EXIT", ControlFont::DefaultGui, NoColour, ExitTip},
}};

inline constexpr std::array<const char*, 6> ChannelItems{"1", "2", "3", "4", "5", "6"};
inline constexpr std::array<const char*, 8> PeriodItems{"1", "2", "5", "10", "15", "20", "30", "60"};

}  // namespace cfg
