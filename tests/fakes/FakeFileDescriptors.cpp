#include "fakes/FakeFileDescriptors.h"

#include <algorithm>
#include <map>

#include "port/FileDescriptors.h"

namespace cfg {
namespace {

std::map<int, std::string>& Open() {
  static std::map<int, std::string> open;
  return open;
}

fake::FileSystem::File& FileOf(int fd) { return fake::FileSystem::Current().files.at(Open().at(fd)); }

void Log(std::string call) { fake::FileSystem::Current().calls.push_back(std::move(call)); }

}  // namespace

fake::FileSystem& fake::FileSystem::Current() {
  static FileSystem system;
  return system;
}

bool OpenToAppend(const std::string& path, bool regularOnly, OpenedFile& file, std::string& cause) {
  auto& files = fake::FileSystem::Current().files;
  const bool exists = files.count(path) != 0;
  if (exists && regularOnly && !files[path].regular) {
    cause = "not a regular file: a device";
    return false;
  }
  Log("open " + path);
  files[path];
  static int next = 100;
  file.fd = next++;
  file.created = !exists;
  Open()[file.fd] = path;
  return true;
}

long long RegularFileSize(int fd) {
  if (!Open().count(fd)) return -1;
  const auto& file = FileOf(fd);
  return file.regular ? static_cast<long long>(file.bytes.size()) : -1;
}

long long WriteSome(int fd, const char* data, std::size_t size, std::string&) {
  FileOf(fd).bytes.append(data, size);
  Log("write " + std::to_string(size));
  return static_cast<long long>(size);
}

bool TruncateTo(int fd, long long size) {
  FileOf(fd).bytes.resize(static_cast<std::size_t>(size));
  Log("truncate " + std::to_string(size));
  return true;
}

bool FlushToDisk(int, std::string& cause) {
  Log("flush");
  cause = fake::FileSystem::Current().flushFailure;
  return cause.empty();
}

bool EndsMidLine(const std::string& path, long long size) {
  const auto& bytes = fake::FileSystem::Current().files.at(path).bytes;
  return size > 0 && bytes[static_cast<std::size_t>(size) - 1] != '\n';
}

void CloseFile(int fd, const std::string&, bool) {
  Log("close");
  Open().erase(fd);
}

}  // namespace cfg
