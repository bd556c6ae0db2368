// What a tool works with: the file layer and the two output streams. Tests
// give it a file system in memory and string streams.
#pragma once

#include <ostream>

namespace sb {

class FileSystem;

struct Environment {
  FileSystem& files;
  std::ostream& out;
  std::ostream& err;
};

}  // namespace sb
