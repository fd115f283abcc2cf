#pragma once

#include <string>

#include "window/MessageBoxes.h"

namespace cfg {

// Message boxes on Windows: the ANSI MessageBoxA, owned by the foreground
// window when that window is ours, with the calling thread's other windows
// locked for the box's lifetime.
class Win32MessageBoxes : public MessageBoxes {
 public:
  int ShowMessageBox(const std::string& title, const std::string& text,
                     unsigned flags = MbOk) override;
};

}  // namespace cfg
