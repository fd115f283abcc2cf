#pragma once

namespace cfg {

// The window's caption, also the title of the program's own message boxes.
inline constexpr char WindowTitle[] = "КОНФИГУРАТОР 24L01+";

}  // namespace cfg
