// A few small profile files kept in fixed buffers between reads, so that the
// driver's reads at every open cost a stat call rather than an open, a read
// and a parse. A kept file is used again only while its folder and the file
// itself are unchanged (device, inode, modification time and size), so an
// edit still takes effect at the next read; within a ProfileReadScope it is
// checked once.
#pragma once

namespace plat::profile {

enum class KeptLookUp {
  Found,    // value holds the key's value
  Missing,  // the kept file, or the key in it, is not there
  NotKept,  // the file cannot be kept (too large, changing, unreadable): read it from disk
};

// Looks section/key up in the kept copy of dir/base (dir as SplitLocation
// gives it), keeping the file first when it is not kept yet. value: kLineMax
// bytes.
KeptLookUp LookUpKept(const char* dir, const char* base, const char* section, const char* key, char* value);

}  // namespace plat::profile
