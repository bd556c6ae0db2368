// `sources`: the built-in sources, written where an author asks, and never
// over an author's own.
#include <gtest/gtest.h>

#include <sstream>

#include "cli/commands.h"
#include "sources/line_source.h"
#include "support/memory_file_system.h"

namespace sb {
namespace {

using testing::MemoryFileSystem;

TEST(SourcesCommand, AnAuthorsSourcesAreNeverOverwrittenUnlessAsked) {
  MemoryFileSystem fs;
  fs.files["/w/BORGOLUCE_linea.txt"] = "my own line";
  std::ostringstream out, err;
  Environment env{fs, out, err};
  EXPECT_EQ(sources_command(SourcesOptions{"/w", false}, env), exit_status::kUsage);
  EXPECT_EQ(fs.files.at("/w/BORGOLUCE_linea.txt"), "my own line");
  EXPECT_FALSE(fs.files.count("/w/BORGOLUCE_5127-.txt"));
  EXPECT_NE(err.str().find("--force"), std::string::npos);
  EXPECT_EQ(sources_command(SourcesOptions{"/w", true}, env), exit_status::kOk);
  EXPECT_EQ(fs.files.at("/w/BORGOLUCE_linea.txt"), document_text(dati_linea()));
}

}  // namespace
}  // namespace sb
