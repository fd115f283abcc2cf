#pragma once
// The texts the window and its message boxes must show, written out here
// rather than taken from the program, so that a wrong text in the program
// fails a test.

namespace cfg::test {

inline constexpr char Title[] = "КОНФИГУРАТОР 24L01+";
inline constexpr char PortErrorTitle[] = "Ошибка";
inline constexpr char PortErrorText[] = "Текущий порт не доступен!";
inline constexpr char ConfirmText[] =
    "Нажав кнопку <ДА> Вы потеряете связь с термодатчиком. Вы точно решили это сделать?";
inline constexpr char OperatingModeText[] =
    "Термодатчик першёл в рабочий режим. Что бы установить с ним связь, замкните пермычку Р1 и "
    "перегрузите термодатчик";
inline constexpr char NoLinkText[] = "нет связи с термодатчиком";
inline constexpr char LinkEstablished[] = "Установленна связь";
inline constexpr char PacketDelivered[] = "Пакет передан     ";
inline constexpr char PacketFailed[] = "Не удачная передача пакета";
inline constexpr char ModuleNotFound[] = "Не найден модуль";
inline constexpr char ChannelLabelText[] = "  НОМЕР КАНАЛА";
inline constexpr char SendButtonTip[] = "Отправляет установленные значения в датчик";

}  // namespace cfg::test
