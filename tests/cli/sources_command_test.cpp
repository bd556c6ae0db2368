// `sources`: the built-in sources, written where an author asks, and never
// over an author's own.
#include <gtest/gtest.h>

#include <sstream>

#include "cli/commands.h"
#include "documents/route_notes.h"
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

// The two sources and the notes source, whose bytes are those of the
// one-shot run's notes; a notes source already there is an author's too.
TEST(SourcesCommand, WritesTheNotesSourceBesideTheSources) {
  MemoryFileSystem fs;
  std::ostringstream out, err;
  Environment env{fs, out, err};
  ASSERT_EQ(sources_command(SourcesOptions{"/w", false}, env), exit_status::kOk);
  EXPECT_EQ(out.str(),
            "wrote /w/BORGOLUCE_linea.txt\nwrote /w/BORGOLUCE_5127-.txt\n"
            "wrote /w/BORGOLUCE_5127-note.txt\n");
  EXPECT_EQ(fs.files.at("/w/BORGOLUCE_5127-note.txt"), document_text(dati_note()));
  fs.files.clear();
  fs.files["/w/BORGOLUCE_5127-note.txt"] = "my notes";
  EXPECT_EQ(sources_command(SourcesOptions{"/w", false}, env), exit_status::kUsage);
  EXPECT_NE(err.str().find("the notes source of a scenario"), std::string::npos) << err.str();
  EXPECT_EQ(fs.files.at("/w/BORGOLUCE_5127-note.txt"), "my notes");
}

}  // namespace
}  // namespace sb
