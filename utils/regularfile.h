#pragma once

#include <string>
#include <sys/stat.h>

// Opening of files that may turn out not to be files. A named pipe opened for reading waits
// for a writer, a device may never end or may act on being opened; the helpers below never
// wait and never hand out anything but a regular file.

// True when the path names a regular file (links followed); `st` receives its status.
bool IsRegularFile(const std::string& nativePath, struct stat& st);

// A read-only descriptor of a regular file, or -1 (errno set) for anything else. The kind is
// checked before the open, so that no device or pipe is opened at all, and again on the open
// descriptor, since the name may have been replaced in between. `st` receives its status.
int OpenRegularFile(const std::string& nativePath, struct stat& st);
