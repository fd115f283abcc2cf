// The Win32 serial port: the pure pieces of an open, then real opens, reads
// and writes on pty-backed COM ports that tools/pty-com-ports.py provides.

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <memory>
#include <numeric>
#include <string>

#include "protocol/LinkSettings.h"
#include "PtyComPorts.h"
#include "port/win32/SerialPorts.h"
#include "port/win32/SerialSettings.h"

namespace cfg {
namespace {

using test::Bytes;
using test::AllByteValues;
using test::PtyComPorts;

// ---- the pure pieces ------------------------------------------------------

TEST(SerialDevicePath, PrefixesEveryNameAndKeepsItsFirst59Characters) {
  const std::string fiftyNine(59, 'N');
  const struct {
    std::string name;
    std::string path;
  } cases[] = {
      {"COM1", "\\\\.\\COM1"},
      {"COM12", "\\\\.\\COM12"},
      {fiftyNine, "\\\\.\\" + fiftyNine},
      {fiftyNine + "X", "\\\\.\\" + fiftyNine},
      {fiftyNine + std::string(40, 'X'), "\\\\.\\" + fiftyNine},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SerialDevicePath(c.name), c.path);
  }
}

// Every DCB field the link leaves to the driver, by name.
void ExpectKeptFields(const DCB& before, const DCB& after) {
#define EXPECT_KEPT(field) EXPECT_EQ(after.field, before.field) << #field
  EXPECT_KEPT(DCBlength);
  EXPECT_KEPT(fBinary);
  EXPECT_KEPT(fDtrControl);
  EXPECT_KEPT(fTXContinueOnXoff);
  EXPECT_KEPT(XonLim);
  EXPECT_KEPT(XoffLim);
  EXPECT_KEPT(XonChar);
  EXPECT_KEPT(XoffChar);
  EXPECT_KEPT(ErrorChar);
  EXPECT_KEPT(EofChar);
  EXPECT_KEPT(EvtChar);
#undef EXPECT_KEPT
}

// No handshake of any kind, and bytes passed as they arrive: another
// program's XON/XOFF, DSR flow or abort-on-error must not outlive it.
void ExpectNoFlowControl(const DCB& dcb) {
#define EXPECT_OFF(field) EXPECT_EQ(dcb.field, 0u) << #field
  EXPECT_OFF(fOutxCtsFlow);
  EXPECT_OFF(fOutxDsrFlow);
  EXPECT_OFF(fDsrSensitivity);
  EXPECT_OFF(fOutX);
  EXPECT_OFF(fInX);
  EXPECT_OFF(fNull);
  EXPECT_OFF(fErrorChar);
  EXPECT_OFF(fAbortOnError);
#undef EXPECT_OFF
}

TEST(SerialLinkSettings, ApplyChangesExactlyTheLinkFieldsWhateverTheDriverReported) {
  const struct {
    LinkSettings settings;
    BYTE parity;
    BYTE stopBits;
  } cases[] = {
      {ModuleLinkSettings, NOPARITY, TWOSTOPBITS},
      {{9600, 7, 2, 1, 0, 8, 8}, EVENPARITY, ONESTOPBIT},
  };
  // Bits all clear, all set and mixed: a field the link does not own must come
  // out as it went in, and the link's own fields must not depend on it.
  for (const int fill : {0x00, 0xFF, 0x5A}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(::testing::Message() << "fill " << fill << ", " << c.settings.baudRate);
      DCB before;
      std::memset(&before, fill, sizeof before);
      DCB after = before;
      ApplyLinkSettings(after, c.settings);

      EXPECT_EQ(after.BaudRate, static_cast<DWORD>(c.settings.baudRate));
      EXPECT_EQ(after.ByteSize, c.settings.dataBits);
      EXPECT_EQ(after.Parity, c.parity);
      EXPECT_EQ(after.StopBits, c.stopBits);
      EXPECT_EQ(after.fParity, 1u);
      EXPECT_EQ(after.fRtsControl, static_cast<DWORD>(RTS_CONTROL_DISABLE));
      ExpectNoFlowControl(after);
      ExpectKeptFields(before, after);
      // The bits no field names (fDummy2, the reserved words) as well.
      DCB expected = before;
      expected.BaudRate = after.BaudRate;
      expected.ByteSize = after.ByteSize;
      expected.Parity = after.Parity;
      expected.StopBits = after.StopBits;
      expected.fParity = after.fParity;
      expected.fRtsControl = after.fRtsControl;
      expected.fOutxCtsFlow = after.fOutxCtsFlow;
      expected.fOutxDsrFlow = after.fOutxDsrFlow;
      expected.fDsrSensitivity = after.fDsrSensitivity;
      expected.fOutX = after.fOutX;
      expected.fInX = after.fInX;
      expected.fNull = after.fNull;
      expected.fErrorChar = after.fErrorChar;
      expected.fAbortOnError = after.fAbortOnError;
      EXPECT_EQ(std::memcmp(&expected, &after, sizeof after), 0);
    }
  }
}

// ---- opens, reads and writes on pty-backed ports -------------------------

DCB CommState(HANDLE handle) {
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  EXPECT_TRUE(GetCommState(handle, &dcb));
  return dcb;
}

class Win32SerialPortsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    port_ = device_.Create();
    ASSERT_FALSE(port_.empty());
  }

  std::unique_ptr<Win32SerialChannel> Open(const std::string& name,
                                           const LinkSettings& settings = ModuleLinkSettings) {
    auto channel = ports_.Open(name, settings);
    if (!channel) return nullptr;
    auto* win32 = dynamic_cast<Win32SerialChannel*>(channel.get());
    EXPECT_NE(win32, nullptr) << "Open made another kind of channel";
    if (!win32) return nullptr;
    channel.release();
    return std::unique_ptr<Win32SerialChannel>(win32);
  }

  // Waits (bounded) until the channel reports `count` bytes waiting.
  std::int32_t WaitForInput(Win32SerialChannel& channel, std::int32_t count) {
    std::int32_t waiting = 0;
    for (int i = 0; i < 200 && (waiting = channel.AvailableInput()) < count; ++i) Sleep(10);
    return waiting;
  }

  PtyComPorts device_;
  std::string port_;
  Win32SerialPorts ports_;
};

TEST_F(Win32SerialPortsTest, OpenPutsTheLineAt115200With8DataBitsNoParityAnd2StopBits) {
  auto channel = Open(port_);
  ASSERT_NE(channel, nullptr);

  // What the tty itself was set to.
  const auto line = device_.Line(port_);
  EXPECT_EQ(line.at("baud"), "115200");
  EXPECT_EQ(line.at("data"), "8");
  EXPECT_EQ(line.at("parity"), "none");
  EXPECT_EQ(line.at("stop"), "2");
  EXPECT_EQ(line.at("rtscts"), "0");

  // What the driver reports back. (On a pty Wine reports neither fParity nor
  // the RTS control the link set: the ApplyLinkSettings test covers those.)
  const DCB dcb = CommState(channel->Handle());
  EXPECT_EQ(dcb.BaudRate, 115200u);
  EXPECT_EQ(dcb.ByteSize, 8);
  EXPECT_EQ(dcb.Parity, NOPARITY);
  EXPECT_EQ(dcb.StopBits, TWOSTOPBITS);
  EXPECT_EQ(dcb.fOutxCtsFlow, 0u);
}

TEST_F(Win32SerialPortsTest, OpenTurnsOffFlowControlAnotherProgramLeftAndKeepsTheRest) {
  // Leave the port the way another program might have: slow, one stop bit,
  // CTS flow, XON/XOFF both ways with unusual characters.
  DCB before;
  {
    const HANDLE other = CreateFileA(SerialDevicePath(port_).c_str(), GENERIC_READ | GENERIC_WRITE,
                                     0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    DCB odd = CommState(other);
    odd.BaudRate = 9600;
    odd.StopBits = ONESTOPBIT;
    odd.fOutxCtsFlow = TRUE;
    odd.fRtsControl = RTS_CONTROL_HANDSHAKE;
    odd.fOutX = TRUE;
    odd.fInX = TRUE;
    odd.XonChar = 'Q';
    odd.XoffChar = 'S';
    odd.EofChar = 0x1A;
    EXPECT_TRUE(SetCommState(other, &odd));
    before = CommState(other);
    CloseHandle(other);
  }
  ASSERT_EQ(before.BaudRate, 9600u);
  ASSERT_EQ(before.fOutX, 1u);
  ASSERT_EQ(before.fInX, 1u);
  ASSERT_EQ(before.fOutxCtsFlow, 1u);
  ASSERT_EQ(device_.Line(port_).at("ixon"), "1");

  auto channel = Open(port_);
  ASSERT_NE(channel, nullptr);
  const DCB after = CommState(channel->Handle());
  EXPECT_EQ(after.BaudRate, 115200u);
  EXPECT_EQ(after.StopBits, TWOSTOPBITS);
  EXPECT_EQ(after.fOutxCtsFlow, 0u);
  EXPECT_EQ(after.fOutX, 0u);
  EXPECT_EQ(after.fInX, 0u);
  ExpectKeptFields(before, after);

  const auto line = device_.Line(port_);
  EXPECT_EQ(line.at("rtscts"), "0");
  EXPECT_EQ(line.at("ixon"), "0");
  EXPECT_EQ(line.at("ixoff"), "0");
}

TEST_F(Win32SerialPortsTest, OpenMakesReadsWaitForTheirCountAndBoundsWrites) {
  auto channel = Open(port_);
  ASSERT_NE(channel, nullptr);
  COMMTIMEOUTS timeouts{};
  ASSERT_TRUE(GetCommTimeouts(channel->Handle(), &timeouts));
  EXPECT_EQ(timeouts.ReadIntervalTimeout, 0u);
  EXPECT_EQ(timeouts.ReadTotalTimeoutMultiplier, 0u);
  EXPECT_EQ(timeouts.ReadTotalTimeoutConstant, 0u);
  EXPECT_EQ(timeouts.WriteTotalTimeoutMultiplier, 100u);
  EXPECT_EQ(timeouts.WriteTotalTimeoutConstant, 10u);
}

TEST_F(Win32SerialPortsTest, OpenUsesOnlyTheFirst59CharactersOfTheName) {
  const std::string name = "PORT" + std::string(55, 'X');
  ASSERT_EQ(device_.Create(name), name);

  auto channel = Open(name + "-AND-MORE");
  ASSERT_NE(channel, nullptr);
  EXPECT_EQ(device_.Line(name).at("baud"), "115200");
}

TEST_F(Win32SerialPortsTest, FailedOpensReturnNothingAndLeaveNothingOpen) {
  LinkSettings nineDataBits = ModuleLinkSettings;
  nineDataBits.dataBits = 9;
  const struct {
    const char* why;
    std::string name;
    LinkSettings settings;
  } cases[] = {
      {"empty name", "", ModuleLinkSettings},
      // Above the discovery's COM1..COM20, below the ports the helper makes.
      {"no such port", "COM39", ModuleLinkSettings},
      {"not a serial device (GetCommState fails)", "NUL", ModuleLinkSettings},
      {"settings the driver refuses (SetCommState fails)", port_, nineDataBits},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(ports_.Open(c.name, c.settings), nullptr);
  }
  // Wine's server holds the tty open for as long as any handle to the port exists.
  EXPECT_EQ(device_.Holders(port_), 0);
}

TEST_F(Win32SerialPortsTest, DestroyingTheChannelClosesThePort) {
  auto channel = Open(port_);
  ASSERT_NE(channel, nullptr);
  EXPECT_GT(device_.Holders(port_), 0);
  channel.reset();
  EXPECT_EQ(device_.Holders(port_), 0);
}

TEST_F(Win32SerialPortsTest, ReadsTakeWhatTheDeviceSentOldestFirst) {
  auto channel = Open(port_);
  ASSERT_NE(channel, nullptr);
  EXPECT_EQ(channel->AvailableInput(), 0);
  const Bytes sent = AllByteValues();
  ASSERT_TRUE(device_.Send(port_, sent));
  ASSERT_EQ(WaitForInput(*channel, 256), 256);

  Bytes head(3);
  EXPECT_EQ(channel->Read(head.data(), 3), 3);
  EXPECT_EQ(head, Bytes(sent.begin(), sent.begin() + 3));
  EXPECT_EQ(channel->AvailableInput(), 253);

  Bytes rest(253);
  EXPECT_EQ(channel->Read(rest.data(), 253), 253);
  EXPECT_EQ(rest, Bytes(sent.begin() + 3, sent.end()));
  EXPECT_EQ(channel->AvailableInput(), 0);
}

TEST_F(Win32SerialPortsTest, WritesReachTheDeviceByteExactAndInOrder) {
  auto channel = Open(port_);
  ASSERT_NE(channel, nullptr);
  const Bytes letter{'A'};
  const Bytes all = AllByteValues();
  EXPECT_EQ(channel->Write(letter.data(), 1), 1);
  EXPECT_EQ(channel->Write(all.data(), 256), 256);

  Bytes expected = letter;
  expected.insert(expected.end(), all.begin(), all.end());
  EXPECT_EQ(device_.Take(port_, expected.size()), expected);
}

TEST_F(Win32SerialPortsTest, AVanishedDeviceOffersNothingAndRefusesWritesAtOnce) {
  auto channel = Open(port_);
  ASSERT_NE(channel, nullptr);
  ASSERT_TRUE(device_.Send(port_, {'T', '2', '3'}));
  ASSERT_EQ(WaitForInput(*channel, 3), 3);
  ASSERT_TRUE(device_.Vanish(port_));

  // Reads have no time-out, and under Wine a read of a vanished port blocks
  // for ever: what AvailableInput reports is all that may be read. The calls
  // run on this thread (under Wine a thread started per call at times never
  // runs on a busy machine); one that blocks ends as a failure at the pty
  // helper's time limit.
  for (int poll = 0; poll < 2; ++poll) EXPECT_EQ(channel->AvailableInput(), 0);
  const std::uint8_t byte = 'A';
  EXPECT_EQ(channel->Write(&byte, 1), 0);
}

}  // namespace
}  // namespace cfg
