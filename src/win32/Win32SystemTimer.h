#pragma once

#include "window/Pause.h"

namespace cfg {

// The Windows timer: 1 ms resolution through winmm, waits through Sleep.
class Win32SystemTimer : public SystemTimer {
 public:
  void RaiseResolution() override;
  void Sleep(int milliseconds) override;
};

}  // namespace cfg
