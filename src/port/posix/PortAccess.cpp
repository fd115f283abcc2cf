// Ports on Linux and other POSIX systems: device paths.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>

#include "protocol/LinkSettings.h"
#include "port/PortAccess.h"
#include "port/posix/SerialPorts.h"

namespace cfg {

namespace {

// Where USB adapters, CDC devices, a Raspberry Pi's UART and built-in ports appear.
constexpr const char* DeviceFamilies[] = {"ttyUSB", "ttyACM", "ttyAMA", "serial", "ttyS"};

// ttyUSB2 before ttyUSB10.
bool NaturalLess(const std::string& a, const std::string& b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (std::isdigit(static_cast<unsigned char>(a[i])) &&
        std::isdigit(static_cast<unsigned char>(b[j]))) {
      std::size_t ei = i, ej = j;
      while (ei < a.size() && std::isdigit(static_cast<unsigned char>(a[ei]))) ++ei;
      while (ej < b.size() && std::isdigit(static_cast<unsigned char>(b[ej]))) ++ej;
      const auto na = std::stoull(a.substr(i, ei - i)), nb = std::stoull(b.substr(j, ej - j));
      if (na != nb) return na < nb;
      i = ei, j = ej;
    } else {
      if (a[i] != b[j]) return a[i] < b[j];
      ++i, ++j;
    }
  }
  return a.size() - i < b.size() - j;
}

std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (const dirent* entry = ::readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
  }
  std::sort(names.begin(), names.end(), NaturalLess);
  return names;
}

bool IsCharacterDevice(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISCHR(info.st_mode);
}

}  // namespace

std::unique_ptr<WaitableChannel> OpenPort(const std::string& name, std::string& error) {
  PosixSerialPorts ports;
  return ports.OpenChannel(name, ModuleLinkSettings, error);
}

std::vector<std::string> CandidatePorts(const std::string& scanFolder) {
  std::vector<std::string> ports;
  if (!scanFolder.empty()) {
    for (const auto& name : Entries(scanFolder)) {
      const std::string path = scanFolder + "/" + name;
      if (IsCharacterDevice(path)) ports.push_back(path);
    }
    return ports;
  }
  const auto devices = Entries("/dev");
  for (const char* family : DeviceFamilies) {
    const std::string prefix = family;
    for (const auto& name : devices) {
      if (name.compare(0, prefix.size(), prefix) != 0 || name.size() == prefix.size()) continue;
      if (!std::isdigit(static_cast<unsigned char>(name[prefix.size()]))) continue;
      const std::string path = "/dev/" + name;
      if (IsCharacterDevice(path)) ports.push_back(path);
    }
  }
  return ports;
}

}  // namespace cfg
