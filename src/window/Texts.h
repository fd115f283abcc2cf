#pragma once

// Every text the user sees, as the window and the boxes show it (the
// sources are UTF-8; the build turns them into Windows-1251). The module's
// own texts (reports, port names) are not here: they come off the wire.
namespace cfg {

// The window's caption, also the title of the program's own message boxes.
inline constexpr char WindowTitle[] = "КОНФИГУРАТОР 24L01+";

// Captions of the controls that have one.
inline constexpr char SendCaption[] = "ОТПРАВИТЬ";
inline constexpr char ReadCaption[] = "СЧИТАТЬ";
inline constexpr char WriteCaption[] = "ЗАПИСАТЬ";
inline constexpr char ChannelCaption[] = "  НОМЕР КАНАЛА";
inline constexpr char PeriodCaption[] = "ПЕРИОД ПОСЫЛОК";
inline constexpr char PlusCaption[] = "+";
inline constexpr char MinusCaption[] = "-";
inline constexpr char ExitCaption[] = "EXIT";

// Tooltips.
inline constexpr char SendTip[] = "Отправляет установленные значения в датчик";
inline constexpr char ReadTip[] = "Считывает данные с датчика";
inline constexpr char WriteTip[] = "Запись параметров в EEPROM датчика";
inline constexpr char CorrectionTip[] = "меняет коэфициент поправки температуры";
inline constexpr char ExitTip[] = "вывод термодатчика из програмного режима";

// Status texts: PortStatusText after the scan and link answers,
// LinkStatusText after a packet's answer.
inline constexpr char ModuleNotFoundText[] = "Не найден модуль";
inline constexpr char LinkEstablishedText[] = "Установленна связь";
inline constexpr char PacketDeliveredText[] = "Пакет передан     ";
inline constexpr char PacketFailedText[] = "Не удачная передача пакета";

// Message boxes: the port error, and the return to operating mode.
inline constexpr char PortErrorTitle[] = "Ошибка";
inline constexpr char PortErrorText[] = "Текущий порт не доступен!";
inline constexpr char ConfirmReturnToWorkText[] =
    "Нажав кнопку <ДА> Вы потеряете связь с термодатчиком. Вы точно решили это сделать?";
inline constexpr char ReturnedToWorkText[] =
    "Термодатчик першёл в рабочий режим. Что бы установить с ним связь, замкните пермычку Р1 и "
    "перегрузите термодатчик";
inline constexpr char NoSensorLinkText[] = "нет связи с термодатчиком";

}  // namespace cfg
