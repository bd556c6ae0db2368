// The warnings of the crew documents, through the one engine of diagnostics:
// names too long for the card's cells, a station that needs a time.
#include "documents/document_warnings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diagnostics/analysis.h"
#include "sources/line_source.h"
#include "sources/train_source.h"

namespace sb {
namespace {

// Wraps the given rows in a minimal line source and train source, each closed by [fine], and keeps
// only the diagnostics of an analysis that omits the track plan and uses default warning options.
std::vector<Diagnostic> warnings_of(const std::string& line_rows, const std::string& train_rows) {
  const std::string line =
      "[generale]\nlunghezza percorso, 30000\n[montagne]\n" + line_rows + "[fine]\n";
  const std::string train = "[generale]\nvelocita, 0, 80\n[stazioni]\n" + train_rows + "[fine]\n";
  return analyse({"X", "1", "X_linea.txt", "X_1-.txt", &line, &train}, TrackPlanOutput::kOmit, {})
      .diagnostics;
}

TEST(DocumentWarnings, WhatTheCardCannotShowAsWrittenIsTold) {
  // The station's fields up to its time take 49 characters, so a time written next starts at
  // column 50. After "7,0,0, " the name starts at column 57, the columns counted from 1.
  const std::string station = "stazione, 1000, 12, 400, 0,0,0, 0,0,0, 0,0,0, 0, ";
  const struct {
    const char* what;
    std::string line_rows, train_rows;
    Warning warning;
    int line, column;
    const char* message;
  } cases[] = {
      {"a name cut in a card's header", "", station + "7,0,0, STAZIONE DI VALLE DEL LAGO\n",
       Warning::kLongStationName, 4, 57,
       "the station name `STAZIONE DI VALLE DEL LAGO` has 26 characters: a card's header keeps "
       "22 (`STAZIONE DI VALLE DEL `) where the card begins or ends at it; shorten the name to 22 "
       "characters"},
      {"a name cut in the table too", "", station + "7,0,0, SANTA MARIA DELLE GRAZIE AL MONTE\n",
       Warning::kLongStationName, 4, 57,
       "the station name `SANTA MARIA DELLE GRAZIE AL MONTE` has 33 characters: the train card's "
       "table keeps 27 (`SANTA MARIA DELLE GRAZIE AL`) and a card's header keeps 22"},
      {"a station of kind 12 without a time", "", station + "0,0,0, PRATO\n",
       Warning::kStationWithoutTime, 4, 50, "station PRATO has the time 0:00:00"},
      {"a tunnel name too long for its portal row",
       "montagna, 5000, 6000, 1\n[cartelli]\ncartello_indicatore, 4800, (Galleria)(DEI QUATTRO "
       "VENTI)\n",
       station + "7,0,0, A\n", Warning::kLongTunnelName, 6, 28,
       "the tunnel name `DEI QUATTRO VENTI` makes the train card's row `Imbocco galleria DEI "
       "QUATTRO VENTI` of 34 characters, and the table keeps 27 (`Imbocco galleria DEI QUATTR`)"},
  };
  // Each case must give exactly one diagnostic, checked for its kind, its place and its message.
  for (const auto& t : cases) {
    const std::vector<Diagnostic> d = warnings_of(t.line_rows, t.train_rows);
    ASSERT_EQ(d.size(), 1u) << t.what;
    EXPECT_EQ(d[0].warning, t.warning) << t.what;
    EXPECT_EQ(d[0].line, t.line) << t.what;
    EXPECT_EQ(d[0].column, t.column) << t.what;
    // rfind at position 0 is a prefix test, so the message may go on past the expected words.
    EXPECT_EQ(d[0].message.rfind(t.message, 0), 0u) << d[0].message;
  }
}

// A junction without a time, a name of 22 characters and a sign that names
// no tunnel give none; nor do the built-in sources.
TEST(DocumentWarnings, NoneWhereTheCardShowsAllAsWritten) {
  // The station of kind 28 has the time 0:00:00 and the name "STAZIONE DI VALLE DELL" of exactly
  // 22 characters. Neither may give a warning.
  EXPECT_TRUE(warnings_of("montagna, 5000, 6000, 1\n[cartelli]\ncartello_indicatore, 4000, "
                          "(Galleria)(DEI QUATTRO VENTI)\n",
                          "stazione, 1000, 28, 400, 0,0,0, 0,0,0, 0,0,0, 0, 0,0,0, "
                          "STAZIONE DI VALLE DELL\n")
                  .empty());
  // The built-in line and train data are written out as text and analysed under their own names,
  // with no diagnostic expected.
  const std::string line = document_text(dati_linea()), train = document_text(dati_treno());
  EXPECT_TRUE(analyse({"BORGOLUCE", "5127", "L", "T", &line, &train}, TrackPlanOutput::kOmit, {})
                  .diagnostics.empty());
}

}  // namespace
}  // namespace sb
