// Internal to the POSIX file services: FileIdentity's birth from what
// statx gives.
//
//     struct statx x;
//     statx(AT_FDCWD, path, AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &x);
//     identity.birth = IdentityTime(x, AT_FDCWD, path);
#pragma once

#include <sys/stat.h>

#include <cstdint>

// A statx time as FileIdentity's birth counts it.
std::int64_t BirthNanoseconds(const struct statx_timestamp& time);
// FileIdentity's birth from what statx gave of name in folder (a descriptor
// or AT_FDCWD; STATX_BTIME and STATX_CTIME asked for): the birth time, or
// where there is none the status-change time and the inode's generation
// number folded into a negative value.
std::int64_t IdentityTime(const struct statx& x, int folder, const char* name);
