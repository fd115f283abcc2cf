// A status text and its colour that change together: the colour first, so
// the new text is never drawn, even for a moment, in the colour of the old.
#include <gtest/gtest.h>

#include <string>

#include "fakes/ExpectedTexts.h"
#include "fakes/SensorFixture.h"

namespace cfg::test {
namespace {

// The using lines make the fixture's members public because the case functions below are not
// members and reach them through a StatusColor reference. Each case sets up an old text and colour
// and triggers the change; LastShown then tells what was drawn.
class StatusColor : public SensorFixture {
 public:
  using SensorFixture::display;
  using SensorFixture::ports;
  using SensorFixture::system;

  // The text as the control last showed it: the text and its colour then.
  FakeDisplay::TextShown LastShown(ControlId control) {
    // Searches from the newest entry back, since the list also holds the old text that Showing put
    // there.
    for (auto it = display.textsShown.rbegin(); it != display.textsShown.rend(); ++it)
      if (it->control == control) return *it;
    // Matches no expected text, so a control that was never written fails the test with a readable
    // message.
    return {control, "(never set)", NoColor};
  }
  // As an earlier answer left it.
  void Showing(ControlId control, const char* text, Color color) {
    // The colour goes first here too, so the old text is recorded in its own colour.
    display.SetColor(control, ColorKind::Text, color);
    display.SetText(control, text);
  }
};

struct StatusCase {
  const char* name;
  // A plain function pointer, so the lambdas in the table must not capture anything.
  void (*act)(StatusColor& fixture);
  ControlId control;
  const char* text;
  Color color;
};

// Makes a failing case show its name instead of raw bytes.
void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.name; }

class StatusColorOrder : public StatusColor, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(StatusColorOrder, TheNewTextIsShownInItsOwnColour) {
  const StatusCase& c = GetParam();
  // An ASSERT that fails inside the function leaves only that function; the checks below still run
  // and then find the old text.
  c.act(*this);
  const FakeDisplay::TextShown shown = LastShown(c.control);
  EXPECT_EQ(shown.text, c.text);
  // This is the check that catches a wrong order. If DeliveredAfterFailed set the text first, the
  // final colour would still be right, but the entry recorded with the text would hold ErrorColor.
  EXPECT_EQ(shown.textColor, c.color) << "the text was drawn in the colour it had before";
  EXPECT_EQ(display.TextColor(c.control), c.color);
}

// Each case starts from the other colour on the same control.
INSTANTIATE_TEST_SUITE_P(
    StatusColor, StatusColorOrder,
    ::testing::Values(
        StatusCase{"LinkedAfterModuleNotFound",
                   [](StatusColor& f) {
                     f.Showing(PortStatusText, ModuleNotFound, ErrorColor);
                     // The byte waits on the device before the port is opened; opening must not
                     // discard it.
                     f.ports.Add("COM5").Arrive("&");
                     ASSERT_TRUE(f.system.link.Open("COM5", ModuleLinkSettings));
                     f.system.reader.PollResponses();
                   },
                   PortStatusText, LinkEstablished, PortLinkedColor},
        StatusCase{"DeliveredAfterFailed",
                   [](StatusColor& f) {
                     // Fixture members cannot be named in this table, so the identifier comes from
                     // TestControls.
                     f.Showing(TestControls.linkStatusText, PacketFailed, ErrorColor);
                     f.ports.Add("COM5").Arrive("Y");
                     ASSERT_TRUE(f.system.link.Open("COM5", ModuleLinkSettings));
                     f.system.reader.PollResponses();
                   },
                   TestControls.linkStatusText, PacketDelivered, DeliveredColor},
        StatusCase{"FailedAfterDelivered",
                   [](StatusColor& f) {
                     f.Showing(TestControls.linkStatusText, PacketDelivered, DeliveredColor);
                     f.ports.Add("COM5").Arrive("N");
                     // Opening shows nothing by itself, so the text and colour checked come from
                     // the poll after it.
                     ASSERT_TRUE(f.system.link.Open("COM5", ModuleLinkSettings));
                     f.system.reader.PollResponses();
                   },
                   TestControls.linkStatusText, PacketFailed, ErrorColor},
        StatusCase{"ModuleNotFoundAfterLinked",
                   [](StatusColor& f) {
                     f.Showing(PortStatusText, LinkEstablished, PortLinkedColor);
                     f.ports.Add("COM1");  // silent
                     // The scan tries the silent COM1 and the missing ports, and writes its
                     // verdict over the old one.
                     f.system.discovery.ScanPorts();
                   },
                   PortStatusText, ModuleNotFound, ErrorColor},
        StatusCase{"PortChangeLinkedAfterFailed",
                   [](StatusColor& f) {
                     f.Showing(TestControls.linkStatusText, PacketFailed, ErrorColor);
                     // Here the "&" is not waiting in advance but is sent in reply to the "A" of
                     // the port change.
                     f.ports.Add("COM3").AnswerTo("A", "&", 0);
                     f.display.AddItem(PortCombo, -1, "COM3");
                     // The port must be listed and selected before the event, because with nothing
                     // selected the handler opens nothing.
                     f.display.SelectItem(PortCombo, 0);
                     // The outcome of a port change goes to linkStatusText in LinkedColor, while
                     // the same wording after a scan goes to PortStatusText in PortLinkedColor.
                     f.system.controller.HandleControlEvent(PortCombo);
                   },
                   TestControls.linkStatusText, LinkEstablished, LinkedColor}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cfg::test
