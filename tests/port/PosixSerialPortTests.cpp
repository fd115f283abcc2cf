// The POSIX serial port behind the core's interfaces, on a pty of its own:
// it opens raw, bytes pass both ways unchanged, a second opener is kept
// out, waits end at their deadline, and a hang-up shows as gone, after
// what was still waiting.
// A holder killed outright leaves the port to the next user, and an opener
// that finds it held leaves the holder's hold as it was.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include <chrono>
#include <cstdint>
#include <string>

#include "protocol/LinkSettings.h"
#include "port/posix/SerialChannel.h"
#include "port/posix/SerialPorts.h"

namespace cfg {
namespace {

class PosixPort : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
    path_ = ttyname(slave_);  // our slave stays open, as a device's driver keeps it
  }
  void TearDown() override {
    if (master_ >= 0) close(master_);
    close(slave_);
  }

  // The device's side: what the port wrote, within a short wait.
  std::string DeviceReads(std::size_t count) {
    std::string got;
    while (got.size() < count) {
      pollfd in{master_, POLLIN, 0};
      if (poll(&in, 1, 1000) <= 0) break;
      char buffer[256];
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
  }
  void DeviceSends(const std::string& bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  int master_ = -1, slave_ = -1;
  std::string path_;
  PosixSerialPorts ports_;
};

TEST_F(PosixPort, PassesEveryByteUnchangedBothWays) {
  std::string error;
  auto port = ports_.OpenChannel(path_, ModuleLinkSettings, error);
  ASSERT_NE(port, nullptr) << error;
  // Bytes a cooked tty would change: CR, LF, XON/XOFF, Ctrl+C, DEL, 0xFF, zero.
  const std::string bytes("B\r\n\x11\x13\x03\x7f\xff\x00", 9);
  EXPECT_EQ(port->Write(reinterpret_cast<const std::uint8_t*>(bytes.data()), 9), 9);
  EXPECT_EQ(DeviceReads(9), bytes);

  DeviceSends(bytes);
  for (int i = 0; i < 100 && port->AvailableInput() < 9; ++i) usleep(1000);
  ASSERT_EQ(port->AvailableInput(), 9);
  std::uint8_t got[9];
  EXPECT_EQ(port->Read(got, 9), 9);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(got), 9), bytes);
  EXPECT_EQ(port->AvailableInput(), 0);
}

TEST_F(PosixPort, SecondOpenerIsKeptOutUntilTheFirstCloses) {
  std::string error;
  auto first = ports_.OpenChannel(path_, ModuleLinkSettings, error);
  ASSERT_NE(first, nullptr) << error;
  EXPECT_EQ(ports_.OpenChannel(path_, ModuleLinkSettings, error), nullptr);
  EXPECT_EQ(error, path_ + ": busy: another program holds it");
  first.reset();
  EXPECT_NE(ports_.OpenChannel(path_, ModuleLinkSettings, error), nullptr) << error;
}

TEST_F(PosixPort, WaitsEndWithInputAtTheDeadlineOrWhenTheDeviceHangsUp) {
  std::string error;
  auto port = ports_.OpenChannel(path_, ModuleLinkSettings, error);
  ASSERT_NE(port, nullptr) << error;

  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(port->WaitForInput(60), InputWait::Quiet);
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(60));

  DeviceSends("Y");
  EXPECT_EQ(port->WaitForInput(1000), InputWait::Input);
  std::uint8_t letter = 0;
  EXPECT_EQ(port->Read(&letter, 1), 1);
  EXPECT_EQ(letter, 'Y');

  close(master_);
  master_ = -1;
  EXPECT_EQ(port->WaitForInput(1000), InputWait::Gone);
  EXPECT_EQ(port->AvailableInput(), 0);
  EXPECT_EQ(port->Write(&letter, 1), 0);
}

// A device that hangs up with bytes still waiting (a USB adapter pulled
// right after it received them): the channel hands over what waits before
// it says gone. A pty drops its input at the hang-up, so the channel is
// given the reading end of a pipe, whose writer has closed after writing.
TEST(PosixChannel, BytesStillWaitingAtAHangUpAreReadBeforeItIsGone) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  ASSERT_EQ(fcntl(ends[0], F_SETFL, O_NONBLOCK), 0);
  ASSERT_EQ(write(ends[1], "T+21.37 C", 9), 9);
  close(ends[1]);
  PosixSerialChannel channel(ends[0]);
  ASSERT_EQ(channel.WaitForInput(1000), InputWait::Input);
  ASSERT_EQ(channel.AvailableInput(), 9);
  std::uint8_t bytes[9] = {};
  ASSERT_EQ(channel.Read(bytes, 9), 9);
  EXPECT_EQ(std::string(bytes, bytes + 9), "T+21.37 C");
  EXPECT_EQ(channel.WaitForInput(1000), InputWait::Gone);
}

// This process becomes the user nobody when it is root: a user without
// capabilities, as a service's dynamic user is.
bool BecomeAnotherUser() {
  const uid_t nobody = 65534;
  return getuid() != 0 || (setgroups(0, nullptr) == 0 && setresgid(nobody, nobody, nobody) == 0 &&
                           setresuid(nobody, nobody, nobody) == 0);
}

// sensorctl's open in a holder's process, held until the process is killed.
bool HoldsThePort(const std::string& path) {
  std::string error;
  return PosixSerialPorts().OpenChannel(path, ModuleLinkSettings, error).release() != nullptr;
}

// Opens path in a child process as another user: 0 when the open
// succeeded, else its errno.
int OpenAsAnotherUser(const std::string& path) {
  const pid_t child = fork();
  if (child == 0) {
    if (!BecomeAnotherUser()) _exit(255);
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    _exit(fd >= 0 ? 0 : errno);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool MarkedExclusive(int fd) {
  int marked = 0;
  return ioctl(fd, TIOCGEXCL, &marked) == 0 && marked != 0;
}

// A holder in a process of its own, killed with SIGKILL when the test says:
// nothing of it runs at its end.
class OtherProcess {
 public:
  // Runs hold in the child, then waits there until killed.
  template <typename Hold>
  explicit OtherProcess(Hold hold) {
    int ready[2];
    if (pipe(ready) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      const char said = hold() ? 'y' : 'n';
      if (write(ready[1], &said, 1) != 1) _exit(1);
      for (;;) pause();
    }
    close(ready[1]);
    char said = 0;
    holds_ = read(ready[0], &said, 1) == 1 && said == 'y';
    close(ready[0]);
  }
  ~OtherProcess() { Kill(); }
  bool Holds() const { return holds_; }
  void Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  bool holds_ = false;
};

class HeldPort : public PosixPort {
 protected:
  void SetUp() override {
    PosixPort::SetUp();
    // Anyone may open the device; what keeps them out is the hold alone.
    ASSERT_EQ(fchmod(slave_, 0666), 0);
  }
};

TEST_F(HeldPort, AHolderKilledOutrightLeavesThePortToTheNextUser) {
  OtherProcess holder([this] { return HoldsThePort(path_); });
  ASSERT_TRUE(holder.Holds());
  holder.Kill();  // as a watchdog's SIGKILL: no close of its own runs
  EXPECT_EQ(OpenAsAnotherUser(path_), 0) << "a user without privileges is kept out";
  EXPECT_FALSE(MarkedExclusive(slave_));
  std::string error;
  EXPECT_NE(ports_.OpenChannel(path_, ModuleLinkSettings, error), nullptr) << error;
}

TEST_F(HeldPort, AnOpenThatFindsThePortHeldLeavesTheHolderAsItWas) {
  // A holder as on a USB tty: the lock that keeps sensorctl out and the mark
  // that keeps every other user out.
  const int holder = open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
  ASSERT_EQ(ioctl(holder, TIOCEXCL), 0);

  std::string error;
  EXPECT_EQ(ports_.OpenChannel(path_, ModuleLinkSettings, error), nullptr);
  EXPECT_EQ(error, path_ + ": busy: another program holds it");
  EXPECT_TRUE(MarkedExclusive(holder));
  if (getuid() == 0) {
    EXPECT_EQ(OpenAsAnotherUser(path_), EBUSY);
  }
  close(holder);
}

TEST_F(HeldPort, AMarkLeftByAKilledProgramIsTakenBackByTheNextHolder) {
  OtherProcess old([this] {
    const int fd = open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    return fd >= 0 && ioctl(fd, TIOCEXCL) == 0;
  });
  ASSERT_TRUE(old.Holds());
  old.Kill();
  ASSERT_TRUE(MarkedExclusive(slave_));
  if (getuid() != 0) GTEST_SKIP() << "only root can open a port marked exclusive";

  std::string error;
  auto channel = ports_.OpenChannel(path_, ModuleLinkSettings, error);
  ASSERT_NE(channel, nullptr) << error;
  EXPECT_FALSE(MarkedExclusive(slave_));
  channel.reset();
  EXPECT_EQ(OpenAsAnotherUser(path_), 0);
}

// Whoever holds first, root or not, the other sensorctl is refused.
TEST_F(HeldPort, TwoProcessesNeverHoldThePortTogether) {
  for (const bool holderWithoutPrivileges : {false, true}) {
    SCOPED_TRACE(holderWithoutPrivileges ? "held by nobody" : "held by this user");
    OtherProcess holder([this, holderWithoutPrivileges] {
      return (!holderWithoutPrivileges || BecomeAnotherUser()) && HoldsThePort(path_);
    });
    ASSERT_TRUE(holder.Holds());
    std::string error;
    EXPECT_EQ(ports_.OpenChannel(path_, ModuleLinkSettings, error), nullptr);
    EXPECT_EQ(error, path_ + ": busy: another program holds it");
    holder.Kill();
    EXPECT_NE(ports_.OpenChannel(path_, ModuleLinkSettings, error), nullptr) << error;
  }
}

}  // namespace
}  // namespace cfg
