/*
 * Reads small line and train sources through the reader fixture and checks what each train row
 * leaves in the route model: running values stored per 50 m cell, station items with their area
 * bounds and the marks around their end cells, and the codes and positions that bad rows leave.
 * read_rows takes line rows and train rows, while read_sources takes whole sources. The tests
 * check a ReaderRun's code(), its cells and its oggetti items. After a failure they also check
 * whether its sources still hold the train source.
 */
#include <gtest/gtest.h>

#include "compiler/error_codes.h"
#include "support/reader_fixture.h"
#include "translation/language.h"

namespace sb {
namespace {

using testing::read_rows;
using testing::read_sources;
using testing::ReaderRun;

// A kind 7 station at 0 m, 700 m long, with field 6 set and a time of 7:35, named BORGOLUCE; two
// tests reuse it as the first station.
constexpr char kFirstStation[] =
    "stazione,       0,  7,  700,  0, 1, 0,  1,1,0,  4,1,1,    1,   7,35, 0, BORGOLUCE\n";

TEST(TrainReader, ScalarRows) {
  const ReaderRun l = read_rows("",
                                "numero vetture,    5\npercentuale massa frenata,    120\n"
                                "sabbia,    300\norologio,    7               33            0 \n");
  ASSERT_EQ(l.code(), 0);
  const RouteModel& m = *l.m;
  // The scalar rows land in fixed items: 84 for the car count and the braked-mass percentage, 86
  // for sand and the clock's three numbers.
  EXPECT_EQ(m.oggetti[84].valore_c, 5);
  EXPECT_EQ(m.oggetti[84].valore_a, 120);
  EXPECT_EQ(m.oggetti[86].parametro1, 300);
  EXPECT_EQ(m.oggetti[86].parametro3, 7);
  EXPECT_EQ(m.oggetti[86].parametro4, 33);
  EXPECT_EQ(m.oggetti[86].parametro5, 0);
}

// The clock's numbers may be split by commas as well as by blanks.
TEST(TrainReader, ClockWithCommasReadsTheSame) {
  const ReaderRun l = read_rows("", "orologio, 7, 33, 0\n");
  EXPECT_EQ(l.m->oggetti[86].parametro4, 33);
}

TEST(TrainReader, SpeedFill) {
  const ReaderRun l = read_rows("",
                                "velocita,   0,    30\nVelocita,     800,    95\n"
                                "VELOCITA,   2000,   12\nvelocita,  3000,   13\n");
  ASSERT_EQ(l.code(), 0);
  // Cells are 50 m, and a speed is stored as a fifth of its km/h, cut down. The row at 800 m
  // starts at cell 16 with 95 / 5 = 19, and 12 and 13 km/h fall to 2 and 3. The last row fills up
  // to cell 3377 and no further.
  for (int c = 0; c <= 15; ++c) EXPECT_EQ(l.cell(c).velocita, 6) << c;
  for (int c = 16; c <= 39; ++c) EXPECT_EQ(l.cell(c).velocita, 19) << c;
  EXPECT_EQ(l.cell(40).velocita, 2) << "12 km/h is stored as 2";
  EXPECT_EQ(l.cell(60).velocita, 3) << "13 km/h is stored as 3";
  EXPECT_EQ(l.cell(3377).velocita, 3);
  EXPECT_EQ(l.cell(3378).velocita, 0);
}

// A speed that does not fit its byte: checking, one code 25 at the row that
// gives it, and the speed before it stays in force, not one code at every
// later row that fills cells with it.
TEST(TrainReader, ASpeedThatCannotBeStoredIsRefusedAtItsOwnRow) {
  // Both speeds fall outside a byte once divided by five: 1300 / 5 = 260, and -20 is negative.
  for (const char* speed : {"1300", "-20"}) {
    const std::string rows = std::string("velocita, 0, 30\nvelocita, 10000, ") + speed +
                             "\nvelocita, 12000, 60\nvelocita, 14000, 80\n";
    const ReaderRun r = read_rows("", rows, ReadMode::kCheck);
    ASSERT_EQ(r.report.codes.size(), 1u) << speed;
    const RecordedCode& c = r.report.codes[0];
    EXPECT_EQ(c.code, kReadFailure);
    ASSERT_TRUE(c.place);
    EXPECT_EQ(c.place->source, Source::kTrain);
    EXPECT_EQ(c.place->line, 3) << speed;
    const std::string message = english().say(c.message);
    EXPECT_NE(message.find("does not fit"), std::string::npos) << message;
    // Cell 200 is 10000 m. The refused row leaves 30 km/h (6) in force until cell 240, at 12000 m,
    // takes 60 / 5 = 12.
    EXPECT_EQ(r.cell(200).velocita, 6) << "30 km/h up to the row at 12000 m";
    EXPECT_EQ(r.cell(240).velocita, 12);
  }
}

TEST(TrainReader, EachRunningValueReportsTheCellsItsRowFilled) {
  // Rows out of order too: the late row still fills one cell.
  const ReaderRun l = read_rows("pendenza, 0, 0\npendenza, 1100, 7\n",
                                "velocita, 0, 30\nvelocita, 800, 95\nvelocita, 500, 60\n"
                                "aderenza, 0, 85\n");
  ASSERT_EQ(l.code(), 0);
  // Slopes are stored as their value plus 100, so 0 becomes 100 and 7 becomes 107 from cell 22
  // (1100 / 50). The velocita row at 800 m keeps only cell 16, because the row at 500 m after it
  // starts at cell 17, the first unfilled cell, not at cell 10.
  const struct {
    Byte cella::*field;
    int line;  // of the row, in its source
    Long first, last;
    Byte value;
  } expected[] = {
      {&cella::pendenza, 4, 0, 21, 100},   {&cella::pendenza, 5, 22, 3377, 107},
      {&cella::velocita, 2, 0, 15, 6},     {&cella::velocita, 3, 16, 16, 19},
      {&cella::velocita, 4, 17, 3377, 12}, {&cella::aderenza, 5, 0, 3377, 85},
  };
  ASSERT_EQ(l.report.runs.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const StoredRun& r = l.report.runs[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(r.field, expected[i].field);
    EXPECT_EQ(r.place.line, expected[i].line);
    EXPECT_EQ(r.first, expected[i].first);
    EXPECT_EQ(r.last, expected[i].last);
    EXPECT_EQ(r.value, expected[i].value);
    // The cells hold what the report says.
    {
      // Each reported run is checked cell by cell through the member pointer of the field it
      // names.
      for (Long c = r.first; c <= r.last; ++c) EXPECT_EQ(l.cell(c).*r.field, r.value) << c;
    }
  }
}

TEST(TrainReader, AFirstSpeedRowAt1000LeavesTheCellsBeforeItAtZero) {
  const ReaderRun l = read_rows("", "velocita,  1000,  100\n");
  // No row covers 0 to 950 m, so cells 0 to 19 keep 0; from 1000 m, cell 20 holds 100 / 5 = 20.
  for (int c = 0; c <= 19; ++c) EXPECT_EQ(l.cell(c).velocita, 0) << c;
  EXPECT_EQ(l.cell(20).velocita, 20);
}

TEST(TrainReader, SpeedThatDoesNotFitItsByteIsAReadFailure) {
  const ReaderRun l = read_rows("", "velocita, 0, 1280\nvelocita, 100, 30\n");
  // 1280 / 5 = 256 needs a ninth bit, while 1277 / 5 = 255 fits: the first gives code 25 and the
  // second reads cleanly. After the failure the train source tests false.
  EXPECT_EQ(l.code(), 25);
  EXPECT_FALSE(l.sources.train);
  EXPECT_EQ(read_rows("", "velocita, 0, 1277\nvelocita, 100, 30\n").code(), 0);
}

TEST(TrainReader, AdhesionKeepsTheLowByte) {
  const ReaderRun l = read_rows("", "aderenza,       0,    85\naderenza,   1000,    300\n");
  // 300 keeps only its low byte, 300 - 256 = 44, from cell 20.
  EXPECT_EQ(l.cell(19).aderenza, 85);
  EXPECT_EQ(l.cell(20).aderenza, 44);
}

TEST(TrainReader, FirstBuiltInStation) {
  const ReaderRun l = read_rows("", kFirstStation);
  ASSERT_EQ(l.code(), 0);
  const oggetto& s = l.m->oggetti[1];
  EXPECT_EQ(s.genere, 7);
  // A kind 7 station of length 700 at 0 m spans -700 to 700, and its time of 7:35 is stored in
  // seconds, 27300.
  EXPECT_EQ(s.valore_a, -700);
  EXPECT_EQ(s.valore_b, 700);
  EXPECT_EQ(s.valore_c, 0);
  EXPECT_EQ(s.valore_d, (7 * 60 + 35) * 60);
  EXPECT_EQ(s.marca3, 0);
  EXPECT_EQ(s.marca4, 0) << "cleared for the first station";
  EXPECT_EQ(s.parametro1, 1);
  EXPECT_EQ(s.parametro2, 1);
  EXPECT_EQ(s.parametro3, 4);
  EXPECT_EQ(s.marca2, 1);
  EXPECT_EQ(s.testo, "BORGOLUCE");
  // The end mark goes to the cell before 700 / 50 = 14, cell 13, and holds the station's number 1;
  // the four cells below it take the approach marks 81 to 84, nearest first.
  EXPECT_EQ(l.cell(12).avviso, 81);
  EXPECT_EQ(l.cell(11).avviso, 82);
  EXPECT_EQ(l.cell(10).avviso, 83);
  EXPECT_EQ(l.cell(9).avviso, 84);
  EXPECT_EQ(l.cell(13).genere, kStationEnd);
  EXPECT_EQ(l.cell(13).dato1, 1);
}

TEST(TrainReader, KindSixStationAtTheEndOfTheLine) {
  const ReaderRun l = read_rows("", std::string(kFirstStation) +
                                        "stazione,  162000,  6,  600,  0, 0, 0,  1,1,0,  2,1,1,    "
                                        "0,  10,32, 0, CASTELROSSINO\n");
  ASSERT_EQ(l.code(), 0);
  const oggetto& s = l.m->oggetti[2];
  // Kind 6 at 162000 with length 600 runs from 161400 to 162150, so its end mark sits at 162150 /
  // 50 - 1 = 3242 and holds number 2.
  EXPECT_EQ(s.valore_a, 161400);
  EXPECT_EQ(s.valore_b, 162150);
  EXPECT_EQ(l.cell(3242).genere, kStationEnd);
  EXPECT_EQ(l.cell(3242).dato1, 2);
  EXPECT_EQ(l.cell(3241).avviso, 0) << "kinds 5 and 6 get no approach marks";
}

TEST(TrainReader, StationsOfKind25AndAboveLeaveNoMarksButStillCount) {
  const ReaderRun l = read_rows(
      "",
      "stazione,  116200, 28,  300,  0, 0, 0,  0,0,0,  0,0,0,    0,   0, 0, 0, FERMATA\n"
      "stazione,  116700, 12,  300,  0, 0, 0,  0,0,0,  0,0,0,    0,   0, 0, 0, TROPPO VICINA\n");
  // The kind-28 area ends at 116350, and the next one, of kind 12 and 300 m, starts at 116550.
  // Being only 200 m apart gives code 22 at the later station's position.
  EXPECT_EQ(l.code(), 22);
  EXPECT_EQ(l.m->progressiva_errore, 116700);
  // The kind-28 area ends at 116350: its end cell would be 2326.
  for (int c = 2320; c <= 2327; ++c) {
    EXPECT_EQ(l.cell(c).genere, 0) << c;
    EXPECT_EQ(l.cell(c).avviso, 0) << c;
  }
}

TEST(TrainReader, StationRowCodes) {
  // Kind 7 ends at its position plus its length, as the first station shows. So 5000 + 2000000000
  // fits 32 bits but lies past the last cell, while 5000 + 2147483600 passes 2147483647 and gives
  // code 25.
  const struct {
    const char* row;
    Long code;
    Long position;
  } cases[] = {
      {"stazione,  1325, 12,  300,  0, 0, 0,  0,0,0,  0,0,0,    0,   0, 0, 0, A\n", 8, 1325},
      {"stazione,  5000, 12,  450,  0, 0, 0,  0,0,0,  0,0,0,    0,   0, 0, 0, A\n", 9, 5000},
      {"stazione,  0, 12,  100,  0, 0, 0,  0,0,0,  0,0,0,    0,   0, 0, 0, A\n", 24, -1},
      {"stazione,  168250, 12,  100,  0, 0, 0,  0,0,0,  0,0,0,    0,   0, 0, 0, A\n", 15, 168250},
      {"stazione,  5000, 7,  2000000000,  0, 0, 0,  0,0,0,  0,0,0,    0,   0, 0, 0, A\n",
       kBeyondLastCell, 5000},
      {"stazione,  5000, 7,  2147483600,  0, 0, 0,  0,0,0,  0,0,0,    0,   0, 0, 0, A\n", 25, -1},
  };
  // A position of -1 skips the progressiva_errore check; each case also leaves the train source
  // false.
  for (const auto& c : cases) {
    const ReaderRun l = read_rows("", c.row);
    EXPECT_EQ(l.code(), c.code) << c.row;
    if (c.position >= 0) {
      EXPECT_EQ(l.m->progressiva_errore, c.position) << c.row;
    }
    EXPECT_FALSE(l.sources.train) << c.row;
  }
}

TEST(TrainReader, StationAreaGapOf350IsAccepted) {
  // Kind 12, 300 m: area P-150 .. P+150.
  const std::string a = "stazione,  5000, 12,  300,  0, 0, 0,  0,0,0,  0,0,0,    0,   0, 0, 0, A\n";
  // Area A ends at 5150. B at 5650 starts at 5500, 350 m later, and is accepted; B at 5600 starts
  // at 5450, only 300 m later, and gives code 22.
  EXPECT_EQ(
      read_rows("", a + "stazione,  5650, 12,  300,  0, 0, 0,  0,0,0,  0,0,0,    0,   0, 0, 0, B\n")
          .code(),
      0);
  EXPECT_EQ(
      read_rows("", a + "stazione,  5600, 12,  300,  0, 0, 0,  0,0,0,  0,0,0,    0,   0, 0, 0, B\n")
          .code(),
      22);
}

TEST(TrainReader, FieldSixAddsFiftyMetresToTheArea) {
  const ReaderRun l =
      read_rows("",
                "stazione,  5000, 12,  300,  0, 1, 1,  0,0,0,  0,0,0,    0,   0, 0, 0, A\n"
                "stazione,  9000, 12,  600,  0, 1, 1,  0,0,0,  0,0,0,    0,   0, 0, 0, B\n");
  ASSERT_EQ(l.code(), 0);
  // 5000 + 150 + 50 = 5200 and 9000 + 300 + 50 = 9350: field 6 adds 50 m past the half length of a
  // kind 12 area.
  EXPECT_EQ(l.m->oggetti[1].valore_b, 5200);
  EXPECT_EQ(l.m->oggetti[1].marca3, 0) << "the first station's field 6 is cleared after use";
  EXPECT_EQ(l.m->oggetti[2].valore_b, 9350);
  EXPECT_EQ(l.m->oggetti[2].marca3, 1);
  EXPECT_EQ(l.m->oggetti[2].marca4, 1);
}

TEST(TrainReader, TooManyStations) {
  std::string rows;
  // Stations at 2000, 3000, and so on: items 1 to 79 take the first 79, and the 80th finds no item
  // and gives code 10.
  for (int i = 0; i < 80; ++i)
    rows += "stazione, " + std::to_string(2000 + 1000 * i) +
            ", 12, 300, 0, 0, 0, 0,0,0, 0,0,0, 0, 0, 0, 0, S\n";
  const ReaderRun l = read_rows("", rows);
  EXPECT_EQ(l.code(), 10);
  EXPECT_EQ(l.m->oggetti[79].valore_c, 2000 + 1000 * 78) << "the 79th station is stored";
  EXPECT_EQ(l.m->oggetti[80].valore_c, 0);
}

TEST(TrainReader, AStationNeverTakesTheItemOfASign) {
  std::string signs;
  // The 80 signs take the items first, so the station finds none free and gives code 10. Item 1
  // still holds the first sign's text, with no station position.
  for (int i = 0; i < 80; ++i)
    signs += "cartello_indicatore, " + std::to_string(1000 + 100 * i) + ", (S)\n";
  const ReaderRun l =
      read_rows(signs, "stazione, 20000, 12, 300, 0, 0, 0, 0,0,0, 0,0,0, 0, 0, 0, 0, S\n");
  EXPECT_EQ(l.code(), 10);
  EXPECT_EQ(l.m->oggetti[1].testo, "(S)");
  EXPECT_EQ(l.m->oggetti[1].valore_c, 0);
}

TEST(TrainReader, Abbattimento) {
  const ReaderRun l = read_rows("", "abbattimento, 1000, 0\nabbattimento, 2000, 40\n");
  ASSERT_EQ(l.code(), 0);
  // 1000 m is cell 20. A value of 0 is stored as a mark without value, and 40 is stored at cell 40
  // as a mark carrying 40.
  EXPECT_EQ(l.cell(20).genere, kMarkWithoutValue);
  EXPECT_EQ(l.cell(20).dato1, 0);
  EXPECT_EQ(l.cell(40).genere, kMark);
  EXPECT_EQ(l.cell(40).dato1, 40);
  // A sign at 950 m in the line source collides with this mark, giving code 7 at the mark's 1000
  // m. A mark before the route's start, at -100 m, has its own code.
  const ReaderRun taken = read_rows("cartello_indicatore, 950, (S)\n", "abbattimento, 1000, 0\n");
  EXPECT_EQ(taken.code(), 7);
  EXPECT_EQ(taken.m->progressiva_errore, 1000);
  EXPECT_EQ(read_rows("", "abbattimento, -100, 5\n").code(), kBeforeRouteStart);
}

// A train source without [generale] gives no train: an error, not a silent
// scenario without one.
TEST(TrainReader, WithoutGeneraleNothingIsStored) {
  const ReaderRun l = read_sources(std::string(testing::kLineHead) + "[fine]\n",
                                   "velocita, 0, 100\nsabbia, 3\n[fine]\n");
  EXPECT_EQ(l.code(), kTrainNoGenerale);
  // Neither the speed nor the sand from the rows without the header reaches the model.
  EXPECT_EQ(l.cell(0).velocita, 0);
  EXPECT_EQ(l.m->oggetti[86].parametro1, 0);
  EXPECT_FALSE(l.sources.train);
}

TEST(TrainReader, MissingTrainSourceIsAReadFailure) {
  // Only the line source is set, so the missing train source gives code 25; afterwards the line
  // source tests false too.
  testing::ReaderRun l;
  l.sources.line = std::string(testing::kLineHead) + "[fine]\n";
  memorizza_dati(*l.m, l.sources, &l.report);
  EXPECT_EQ(l.code(), 25);
  EXPECT_FALSE(l.sources.line);
}

TEST(TrainReader, ProgressivesAreCheckedAfterReordering) {
  const ReaderRun l = read_sources(
      "[generale]\nlunghezza percorso, 1000\nprogressiva chilometrica uno, 100, 175, "
      "0\n[x]\n[fine]\n");
  // With a third value of 0, 175 is no multiple of 50, which gives code 2 and leaves two entries
  // in the removed list.
  EXPECT_EQ(l.code(), 2);
  EXPECT_TRUE(l.sources.removed.size() == 2);
  // The check runs after the 100 is added, so 150 + 100 = 250 passes.
  const ReaderRun plus_100 = read_sources(
      "[generale]\nlunghezza percorso, 1000\nprogressiva chilometrica uno, 100, 150, "
      "1\n[x]\n[fine]\n");
  EXPECT_EQ(plus_100.code(), 0) << "B + 100 when C is 1 stays a multiple of 50";
}

TEST(TrainReader, ALineCode15IsKeptThroughTheTrainPhase) {
  const ReaderRun l = read_rows("pendenza, 169000, 1\n",
                                "segnale, 3200, 2, 2, 3, 1, 1, 2, 2, 1, 1, 0\nsabbia, 9\n");
  // Code 15 for a slope at 169000 m does not stop the train phase: the signal and the sand are
  // still stored.
  EXPECT_EQ(l.code(), 15);
  EXPECT_EQ(l.m->progressiva_errore, 169000);
  EXPECT_EQ(l.cell(65).genere, kSignal);
  EXPECT_EQ(l.m->oggetti[86].parametro1, 9) << "a storer that succeeded does not end the reading";
}

TEST(TrainReader, StorerRefusalsEndTheReadingWithTheRowPosition) {
  const ReaderRun l = read_rows("indicatori_vmax, 3200, 90, 95, 100, 0, , , , 0\n",
                                "segnale, 3200, 2, 2, 3, 1, 1, 2, 2, 1, 1, 0\nsabbia, 9\n");
  // A storer's refusal at 3200 m, where both the board and the signal sit, gives code 16 with that
  // position. It ends the reading, so the sand row is never stored and the train source tests
  // false.
  EXPECT_EQ(l.code(), 16);
  EXPECT_EQ(l.m->progressiva_errore, 3200);
  EXPECT_EQ(l.m->oggetti[86].parametro1, 0);
  EXPECT_FALSE(l.sources.train);
}

}  // namespace
}  // namespace sb
