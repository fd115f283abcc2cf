// The watch a waiting monitor sleeps on: readable when the port's device or
// a link on the way to it appears, when the device's mode changes or
// another holder closes it; quiet otherwise, and after Arm whatever came
// before (the monitor's own attempts) is forgotten.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "port/PortWatch.h"

namespace cfg {
namespace {

class Folder {
 public:
  Folder() {
    char name[] = "/tmp/port-watch-XXXXXX";
    path_ = ::mkdtemp(name);
  }
  ~Folder() { std::system(("rm -rf '" + path_ + "'").c_str()); }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

bool Readable(const PortWatch& watch, int milliseconds) {
  pollfd in{watch.Descriptor(), POLLIN, 0};
  return ::poll(&in, 1, milliseconds) == 1;
}

void Touch(const std::string& path) { ::close(::open(path.c_str(), O_CREAT | O_WRONLY, 0600)); }

TEST(PortWatch, WakesAtEachChangeWhereThePortAppearsAndNotBeforeIt) {
  // (the port named by its link or by the device, what is there at Arm,
  // the change, whether it wakes the watch)
  struct Case {
    const char* what;
    bool byLink;
    std::function<void(const Folder&)> before;
    std::function<void(const Folder&)> change;
    bool wakes;
  } cases[] = {
      {"the device appears", false, [](const Folder&) {},
       [](const Folder& f) { Touch(f.Path() + "/dev/ttyUSB0"); }, true},
      {"its link is made again", true,
       [](const Folder& f) { Touch(f.Path() + "/dev/ttyUSB0"); },
       [](const Folder& f) { ::symlink("../../dev/ttyUSB0", (f.Path() + "/by-id/usb-x").c_str()); }, true},
      {"the device behind a link appears", true,
       [](const Folder& f) { ::symlink("../dev/ttyUSB0", (f.Path() + "/by-id/usb-x").c_str()); },
       [](const Folder& f) { Touch(f.Path() + "/dev/ttyUSB0"); }, true},
      {"its mode changes", false,
       [](const Folder& f) { Touch(f.Path() + "/dev/ttyUSB0"); },
       [](const Folder& f) { ::chmod((f.Path() + "/dev/ttyUSB0").c_str(), 0666); }, true},
      {"another holder closes it", false,
       [](const Folder& f) { Touch(f.Path() + "/dev/ttyUSB0"); },
       [](const Folder& f) { ::close(::open((f.Path() + "/dev/ttyUSB0").c_str(), O_RDONLY)); }, true},
      {"another file of its folder is opened and closed", false,
       [](const Folder& f) { Touch(f.Path() + "/dev/ttyUSB0"), Touch(f.Path() + "/dev/null"); },
       [](const Folder& f) { ::close(::open((f.Path() + "/dev/null").c_str(), O_RDONLY)); }, false},
      {"nothing", true, [](const Folder&) {}, [](const Folder&) {}, false},
  };
  for (const auto& c : cases) {
    Folder f;
    ::mkdir((f.Path() + "/dev").c_str(), 0755);
    ::mkdir((f.Path() + "/by-id").c_str(), 0755);
    c.before(f);
    auto watch = WatchPort(f.Path() + (c.byLink ? "/by-id/usb-x" : "/dev/ttyUSB0"));
    ASSERT_GE(watch->Descriptor(), 0);
    watch->Arm();
    EXPECT_FALSE(Readable(*watch, 0)) << c.what;
    c.change(f);
    // A wake comes at once; none in a while is none at all.
    EXPECT_EQ(Readable(*watch, c.wakes ? 5000 : 200), c.wakes) << c.what;
  }
}

TEST(PortWatch, ArmForgetsWhatCameBeforeAndFollowsAFolderMadeLater) {
  Folder f;
  const std::string port = f.Path() + "/serial/by-id/usb-x";
  auto watch = WatchPort(port);
  watch->Arm();
  // The folders are not there: the nearest one is watched.
  ::mkdir((f.Path() + "/serial").c_str(), 0755);
  ASSERT_TRUE(Readable(*watch, 5000));
  watch->Arm();
  EXPECT_FALSE(Readable(*watch, 0));
  ::mkdir((f.Path() + "/serial/by-id").c_str(), 0755);
  ASSERT_TRUE(Readable(*watch, 5000));
  watch->Arm();
  Touch(port);
  ASSERT_TRUE(Readable(*watch, 5000));
  // The waiter's own attempt, before Arm: forgotten.
  ::close(::open(port.c_str(), O_RDONLY));
  watch->Arm();
  EXPECT_FALSE(Readable(*watch, 200));
}

}  // namespace
}  // namespace cfg
