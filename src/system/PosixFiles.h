#pragma once
// File handling shared by the hive files, the system routines and the tools
// on systems without the platform's own calls. Root trusts no file or folder
// that another user could have written, replaced or linked elsewhere.
#ifndef _WIN32
#include <cstddef>
#include <optional>
#include <string>
#include <sys/types.h>

namespace sw {

bool RunningAsRoot();

// As root: dir is a real folder (no link), owned by root and writable by
// nobody else, and every folder above it is root's and writable by nobody
// else or sticky. For other users: dir is a folder.
bool TrustedFolder(const std::string& dir);

// Opens a regular file (never a FIFO or a device) with O_NOFOLLOW as root.
// As root the file must also be root's and writable by nobody else. -1 with
// errno set otherwise.
int OpenTrusted(const std::string& path, int flags, mode_t createMode = 0644);

// At most maxBytes of a regular file opened as OpenTrusted does. A file cut
// at the limit loses its last, incomplete line. nullopt when it cannot be
// opened or read.
std::optional<std::string> ReadFileCapped(const std::string& path, std::size_t maxBytes);

// Creates dir with exactly mode (no umask); true when it exists as a folder.
bool MakeFolder(const std::string& dir, mode_t mode);

// Marks a temporary file just made as being written: an exclusive flock on
// fd, held until the last descriptor of the open file is closed. False when
// the file has no name (left): a sweep removed it before the lock was taken,
// or it was made unnamed (O_TMPFILE) and gets its name later.
bool HoldTemporary(int fd);

// Removes the temporary files "<prefix>XXXXXX" (six letters or digits, as
// mkstemp and Qt make them) that a killed write left in dir: regular files
// of our own, never through a link, and only those no writer holds.
void RemoveStaleTemporaries(const std::string& dir, const std::string& prefix);

} // namespace sw
#endif
