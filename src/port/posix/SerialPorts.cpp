#include "port/posix/SerialPorts.h"

#include "port/posix/PermissionHint.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace cfg {

namespace {

bool SpeedOf(int baudRate, speed_t& speed) {
  static const struct { int rate; speed_t speed; } speeds[] = {
      {9600, B9600}, {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200},
      {230400, B230400}};
  for (const auto& s : speeds)
    if (s.rate == baudRate) return speed = s.speed, true;
  return false;
}

tcflag_t DataBitsFlag(int bits) {
  switch (bits) {
    case 5: return CS5;
    case 6: return CS6;
    case 7: return CS7;
    default: return CS8;
  }
}

std::string OpenFailure(const std::string& path, int error) {
  switch (error) {
    case ENOENT:
    case ENXIO:
    case ENODEV:
      return path + ": not found (no such device)";
    case EACCES:
    case EPERM:
      return PermissionHintFor(path);
    case EBUSY:
      return path + ": busy: another program holds it";
    default:
      return path + ": cannot be opened: " + std::strerror(error);
  }
}

// Pty slaves: Unix 98 (/dev/pts/N, majors 136-143) and the old BSD ones (major 3).
bool IsPtySlave(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return false;
  const unsigned kind = major(info.st_rdev);
  return (kind >= 136 && kind <= 143) || kind == 3;
}

// Once the lock is ours no other sensorctl holds the port; the kernel drops
// the lock however its holder ends. The exclusive mark (TIOCEXCL) keeps out
// other programs as well (root excepted), but it belongs to the tty, not to
// its holder: a real tty loses it at its last close, while a pty keeps it as
// long as its other end is open, so a holder killed outright (a watchdog's
// kill) would leave the pty shut to every user but root for good. A pty is
// therefore held by the lock alone, and a mark found on it (no sensorctl
// holds the lock, so its setter let go of the port) is taken back. A mark
// found on another tty is a live program's, which keeps the port.
bool HoldAgainstOthers(PosixSerialChannel& channel, const std::string& path, std::string& error) {
  int marked = 0;
  const bool markedBefore = ::ioctl(channel.Descriptor(), TIOCGEXCL, &marked) == 0 && marked;
  if (IsPtySlave(channel.Descriptor())) {
    if (markedBefore) ::ioctl(channel.Descriptor(), TIOCNXCL);
    return true;
  }
  if (markedBefore) return error = path + ": busy: another program holds it", false;
  if (!channel.MarkExclusive())
    return error = path + ": cannot be held exclusively: " + std::strerror(errno), false;
  return true;
}

// Raw bytes both ways: no echo, no line editing, no translation, no signals,
// no flow control of any kind; reads return what is there (VMIN = VTIME = 0).
bool ApplyLineSettings(int fd, const LinkSettings& settings, std::string& why) {
  termios tio {};
  if (::tcgetattr(fd, &tio) != 0) return why = "not a serial port", false;
  speed_t speed;
  if (!SpeedOf(settings.baudRate, speed)) return why = "unsupported baud rate", false;
  ::cfmakeraw(&tio);
  tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK);
  tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
  tio.c_cflag |= DataBitsFlag(settings.dataBits) | CREAD | CLOCAL;
  if (settings.parity == 1) tio.c_cflag |= PARENB | PARODD;  // the Windows numbering: 1 odd
  if (settings.parity == 2) tio.c_cflag |= PARENB;           // 2 even
  if (settings.stopBits == 2) tio.c_cflag |= CSTOPB;
  if (settings.handshake != 0) tio.c_cflag |= CRTSCTS;
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  if (::cfsetispeed(&tio, speed) != 0 || ::cfsetospeed(&tio, speed) != 0 ||
      ::tcsetattr(fd, TCSANOW, &tio) != 0)
    return why = std::string("the line settings are refused: ") + std::strerror(errno), false;
  // tcsetattr succeeds when any one setting took; check the ones the link needs.
  termios now {};
  if (::tcgetattr(fd, &now) != 0 || ::cfgetospeed(&now) != speed ||
      (now.c_cflag & (CSIZE | CSTOPB | PARENB | CRTSCTS)) !=
          (tio.c_cflag & (CSIZE | CSTOPB | PARENB | CRTSCTS)))
    return why = "the line settings are refused", false;
  return true;
}

}  // namespace

std::unique_ptr<SerialChannel> PosixSerialPorts::Open(const std::string& name,
                                                     const LinkSettings& settings) {
  std::string error;
  return OpenChannel(name, settings, error);
}

std::unique_ptr<PosixSerialChannel> PosixSerialPorts::OpenChannel(const std::string& path,
                                                                  const LinkSettings& settings,
                                                                  std::string& error) {
  if (path.empty()) return error = "no port given", nullptr;
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return error = OpenFailure(path, errno), nullptr;
  // From here on every early return closes the descriptor.
  auto channel = std::make_unique<PosixSerialChannel>(fd);
  if (!::isatty(fd)) return error = path + ": not a serial port", nullptr;
  // Nothing of a holder is touched when the port turns out to be held.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
    return error = path + ": busy: another program holds it", nullptr;
  if (!HoldAgainstOthers(*channel, path, error)) return nullptr;
  std::string why;
  if (!ApplyLineSettings(fd, settings, why)) return error = path + ": " + why, nullptr;
  // Whatever the device sent before we came is nobody's answer.
  ::tcflush(fd, TCIFLUSH);
  return channel;
}

}  // namespace cfg
