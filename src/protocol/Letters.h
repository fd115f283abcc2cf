#pragma once

namespace cfg {

// Commands: one ASCII letter, raw argument bytes after it.
inline constexpr char LinkCheck[] = "A";
inline constexpr char SetParameters[] = "B";
inline constexpr char AdjustCorrection[] = "C";
inline constexpr char ReadData[] = "D";
inline constexpr char StoreEeprom[] = "E";
inline constexpr char ReturnToWork[] = "R";

// Argument of AdjustCorrection.
inline constexpr int CorrectionUp = 0x01;
inline constexpr int CorrectionDown = 0x00;

// Responses: the first byte the module sends.
inline constexpr char Linked[] = "&";
inline constexpr char TemperatureReport[] = "T";
inline constexpr char Ack[] = "Y";
inline constexpr char Nak[] = "N";
inline constexpr char DataReport[] = "D";

}  // namespace cfg
