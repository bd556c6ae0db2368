// The warning table against the authors' documentation.
#include "compiler/warnings.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "support/docs.h"

namespace sb {
namespace {

using testing::read_doc;

TEST(WarningTable, EveryWarningIsDocumentedWithItsName) {
  const std::string doc = read_doc("error-codes.md");
  // Each table entry needs a row in the documentation's table, with its name between backticks and
  // pipes, and that name must look up back to the same warning.
  for (const WarningInfo& w : warning_table()) {
    const std::string row = "| `" + std::string(w.name) + "` |";
    EXPECT_NE(doc.find(row), std::string::npos) << "docs/error-codes.md has no row " << row;
    EXPECT_EQ(warning_by_name(w.name), w.warning);
  }
  // A name absent from the table finds no warning.
  EXPECT_FALSE(warning_by_name("no-such-warning"));
}

}  // namespace
}  // namespace sb
