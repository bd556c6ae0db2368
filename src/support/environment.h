// What a tool works with: the file layer, the two output streams and the
// language it speaks to the user (English unless told). Tests give it a file
// system in memory and string streams.
#pragma once

#include <ostream>

#include "translation/language.h"

namespace sb {

class FileSystem;

struct Environment {
  FileSystem& files;
  std::ostream& out;
  std::ostream& err;
  const Language& language = english();
};

}  // namespace sb
