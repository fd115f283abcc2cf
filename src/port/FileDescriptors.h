#pragma once

#include <cstddef>
#include <string>

namespace cfg {

// The calls on a file descriptor that RecordAppender makes, each system its
// own (the C runtime's descriptors on Windows). A cause is the system's
// text for a failure ("No space left on device").

struct OpenedFile {
  int fd = -1;
  bool created = false;  // this open made the file
  bool noReader = false;  // a FIFO that no one reads yet: not opened, try again later
};

// Opens path for appending, made when missing. The open never waits: with
// regularOnly anything but a regular file is refused, and otherwise a FIFO
// with no reader is not opened (noReader). False with cause set ("cannot be
// written: ...", "not a regular file: ...", "a FIFO that no one reads").
bool OpenToAppend(const std::string& path, bool regularOnly, OpenedFile& file, std::string& cause);

// The size of a regular file, or -1 for anything else (a pipe, a terminal,
// a device), where nothing written can be taken back.
long long RegularFileSize(int fd);

// Bytes taken (0: none, though no error was told), or -1 with cause set.
long long WriteSome(int fd, const char* data, std::size_t size, std::string& cause);

// Cuts the file back to size; false when it could not be.
bool TruncateTo(int fd, long long size);

// What was written reaches the disk; false with cause set.
bool FlushToDisk(int fd, std::string& cause);

// Whether the last of size bytes of path ends inside a line.
bool EndsMidLine(const std::string& path, long long size);

// Closes fd; with removeIfEmpty, path goes too when it is still the empty
// file that fd holds.
void CloseFile(int fd, const std::string& path, bool removeIfEmpty);

}  // namespace cfg
