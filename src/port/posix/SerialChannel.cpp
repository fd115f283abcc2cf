#include "port/posix/SerialChannel.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

namespace cfg {

namespace {
// As the Windows link: a write of n bytes gives up after 100 * n + 10 ms.
constexpr int WriteMsPerByte = 100;
constexpr int WriteMsExtra = 10;
}  // namespace

PosixSerialChannel::~PosixSerialChannel() {
  // The exclusive mark stays on the tty while anyone else still has it open
  // (a getty): take ours back so the next program can open it. A mark that
  // was there before is its holder's, and stays.
  if (marked_) ::ioctl(fd_, TIOCNXCL);
  ::close(fd_);
}

bool PosixSerialChannel::MarkExclusive() {
  if (::ioctl(fd_, TIOCEXCL) != 0) return false;
  return marked_ = true;
}

std::int32_t PosixSerialChannel::AvailableInput() {
  int waiting = 0;
  if (::ioctl(fd_, FIONREAD, &waiting) != 0 || waiting < 0) return 0;
  return waiting;
}

std::int32_t PosixSerialChannel::Read(std::uint8_t* buffer, std::int32_t count) {
  std::int32_t got = 0;
  while (got < count) {
    const ssize_t n = ::read(fd_, buffer + got, static_cast<size_t>(count - got));
    if (n > 0) {
      got += static_cast<std::int32_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;  // EAGAIN: fewer than reported after all; EIO: the device went away
    }
  }
  return got;
}

std::int32_t PosixSerialChannel::Write(const std::uint8_t* bytes, std::int32_t count) {
  std::int32_t sent = 0;
  const int budget = WriteMsPerByte * count + WriteMsExtra;
  while (sent < count) {
    const ssize_t n = ::write(fd_, bytes + sent, static_cast<size_t>(count - sent));
    if (n > 0) {
      sent += static_cast<std::int32_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) break;
    pollfd out{fd_, POLLOUT, 0};
    if (::poll(&out, 1, budget) <= 0 || (out.revents & (POLLERR | POLLHUP | POLLNVAL))) break;
  }
  return sent;
}

InputWait PosixSerialChannel::WaitForInput(int milliseconds) {
  pollfd in{fd_, POLLIN, 0};
  const int ready = ::poll(&in, 1, milliseconds < 0 ? 0 : milliseconds);
  if (ready < 0) return errno == EINTR ? InputWait::Quiet : InputWait::Gone;
  if (ready == 0) return InputWait::Quiet;
  // What is still waiting after a hang-up is read first.
  if ((in.revents & POLLIN) && AvailableInput() > 0) return InputWait::Input;
  if (in.revents & (POLLHUP | POLLERR | POLLNVAL)) return InputWait::Gone;
  return InputWait::Quiet;
}

}  // namespace cfg
