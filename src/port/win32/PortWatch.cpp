// Windows has no watch sensorctl uses on a COM port's appearing: a waiting
// monitor tries again at short intervals instead.
#include "port/PortWatch.h"

namespace cfg {

namespace {

class NoPortWatch : public PortWatch {
 public:
  void Arm() override {}
  int Descriptor() const override { return -1; }
};

}  // namespace

std::unique_ptr<PortWatch> WatchPort(const std::string&) { return std::make_unique<NoPortWatch>(); }

}  // namespace cfg
