// A port's places watched with inotify: the folder of the path and of every
// link on the way to the device (so that a link udev makes again, or a
// device node that appears, is seen at once), and the device itself once it
// is there (its mode changed, another holder closing it). Folders are not
// watched for closes or access: /dev sees those all the time.
#include "port/PortWatch.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

namespace cfg {

namespace {

// Links followed to the device at most (as the system's own limit, roughly).
constexpr int MaxLinks = 8;
constexpr std::uint32_t FolderEvents = IN_CREATE | IN_MOVED_TO | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;
constexpr std::uint32_t DeviceEvents = IN_ATTRIB | IN_CLOSE_WRITE | IN_CLOSE_NOWRITE | IN_DELETE_SELF;

std::string FolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool IsFolder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

class InotifyPortWatch : public PortWatch {
 public:
  explicit InotifyPortWatch(std::string path)
      : path_(std::move(path)), fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}
  ~InotifyPortWatch() override {
    if (fd_ >= 0) ::close(fd_);
  }
  InotifyPortWatch(const InotifyPortWatch&) = delete;
  InotifyPortWatch& operator=(const InotifyPortWatch&) = delete;

  void Arm() override {
    if (fd_ < 0) return;
    for (int wd : watches_) ::inotify_rm_watch(fd_, wd);
    watches_.clear();
    std::string hop = path_;
    for (int i = 0; i <= MaxLinks; ++i) {
      // The folder it is to appear in, or the nearest one there is.
      std::string folder = FolderOf(hop);
      while (!IsFolder(folder) && folder != "/" && folder != ".") folder = FolderOf(folder);
      Watch(folder, FolderEvents);
      struct stat info {};
      if (::lstat(hop.c_str(), &info) != 0) break;
      if (!S_ISLNK(info.st_mode)) {
        Watch(hop, DeviceEvents);
        break;
      }
      std::vector<char> target(4096);
      const ssize_t length = ::readlink(hop.c_str(), target.data(), target.size());
      if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) break;
      const std::string next(target.data(), static_cast<std::size_t>(length));
      hop = next[0] == '/' ? next : FolderOf(hop) + "/" + next;
    }
    Drain();
  }

  int Descriptor() const override { return fd_; }

 private:
  void Watch(const std::string& path, std::uint32_t events) {
    const int wd = ::inotify_add_watch(fd_, path.c_str(), events);
    if (wd >= 0) watches_.push_back(wd);
  }

  void Drain() {
    alignas(inotify_event) char buffer[4096];
    while (::read(fd_, buffer, sizeof buffer) > 0) {
    }
  }

  const std::string path_;
  const int fd_;
  std::vector<int> watches_;
};

}  // namespace

std::unique_ptr<PortWatch> WatchPort(const std::string& name) {
  return std::make_unique<InotifyPortWatch>(name);
}

}  // namespace cfg
