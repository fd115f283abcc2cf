#pragma once

#include <memory>
#include <string>

namespace cfg {

// What a program waiting for a port that does not open can wait on, so that
// it tries again when something changes where the port appears (its device
// or its link made, its mode changed, another holder closing it) instead of
// trying often. Each system has its own; one that cannot watch has no
// descriptor, and its waiter tries again at short intervals instead.
class PortWatch {
 public:
  virtual ~PortWatch() = default;
  // Watches the places of the port as they are now (the name resolved
  // anew: a link and what it points to), and forgets the changes so far,
  // the waiter's own attempts among them.
  virtual void Arm() = 0;
  // Readable once something changed since Arm; -1 where nothing is watched.
  virtual int Descriptor() const = 0;
};

// A watch on the port of that name (a device path, or a COM port name).
std::unique_ptr<PortWatch> WatchPort(const std::string& name);

}  // namespace cfg
