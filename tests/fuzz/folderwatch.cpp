// The change watch's event handling on any bytes read from the watch
// instance: both halves watch a real folder, the bytes go through the
// handling, and a read with no whole record in it changes nothing.
//
// Input: the bytes of a read.
#include <sys/inotify.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/rig/rig.h"
#include "platform/files/folderwatch.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Rig();
  WatchFolder(0, "C:\\Werk\\");
  WatchFolder(1, "D:\\Doel\\");
  if (!FolderUnchanged(0) || !FolderUnchanged(1)) return 0;  // something else touched them
  std::string bytes = Bytes(data, size);
  NoteWatchEvents(bytes.data(), bytes.size());
  bool whole = size >= sizeof(struct inotify_event);
  if (!whole && (!FolderUnchanged(0) || !FolderUnchanged(1))) {
    std::fprintf(stderr, "a part of a record counted as a change\n");
    std::abort();
  }
  return 0;
}
