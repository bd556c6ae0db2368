// The authors' pages, read by the tests that hold a table of the code to
// what the pages say of it.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace sb::testing {

inline std::string read_doc(const std::string& name) {
  std::ifstream in(std::string(SCENARIO_BUILDER_DOCS_DIR) + "/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace sb::testing
