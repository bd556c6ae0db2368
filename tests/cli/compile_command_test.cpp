/*
 * Tests of the `compile` command: each test gives it author sources in a memory file system, or on
 * the real disk, and checks the exit status, the exact words on the error or output stream, the
 * files written and that the sources are never changed. The `Compilation` helper places two
 * sources at fixed paths and sends output to /out, while `testing::CommandRun` drives the full
 * command line. The built-in tests compare `compile` with the files `run_sequence` writes on a
 * `FakePlatform`. The fault tests record a clean run's operation log and then fail each operation
 * in turn through `fail_at`.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "cli/commands.h"
#include "platform/file_system.h"
#include "run/run_sequence.h"
#include "support/command_run.h"
#include "support/fake_platform.h"
#include "support/memory_file_system.h"

namespace sb {
namespace {

using testing::MemoryFileSystem;

constexpr char kLineSource[] = "/src/PROVA_linea.txt";
constexpr char kTrainSource[] = "/src/PROVA_12-.txt";

// Sources end their lines in CR LF, as the author's files do; this head sets the route length to
// 40000 m, and most tests append their rows and a closing `[fine]`.
const std::string kCleanLineHead = "[generale]\r\nlunghezza percorso,    40000\r\n[cartelli]\r\n";
const std::string kCleanTrainHead = "[generale]\r\nvelocita,   0,    80\r\n";

// One `compile` run with its own memory file system and streams, so tests share no state; `status`
// stays -1 until `run` is called.
struct Compilation {
  MemoryFileSystem fs;
  std::ostringstream out, err;
  Language language;  // English unless a test says otherwise
  int status = -1;

  // Overwrites both source files on every call, and fills only the options a test left unset, so a
  // test can override either path or the directory.
  int run(const std::string& line, const std::string& train, CompileOptions o = {}) {
    fs.files[kLineSource] = line;
    fs.files[kTrainSource] = train;
    if (o.line_source.empty()) o.line_source = kLineSource;
    if (o.train_source.empty()) o.train_source = kTrainSource;
    // A directory of "." is sent to /out, where every assertion looks for the outputs.
    if (o.directory == ".") o.directory = "/out";
    Environment env{fs, out, err, language};
    status = compile_command(o, env);
    return status;
  }
};

TEST(CompileCommand, CleanSourcesWriteTheThreeFilesAndExitZero) {
  Compilation c;
  EXPECT_EQ(c.run(kCleanLineHead + "[fine]\r\n", kCleanTrainHead + "[fine]\r\n"), exit_status::kOk);
  EXPECT_EQ(c.err.str(), "no error, no warning\n");
  EXPECT_EQ(c.out.str(),
            "wrote /out/PROVA_linea.dat\nwrote /out/PROVA_12.sim\nwrote /out/PROVA_12.dat\n");
  // The route file has a fixed size of 15 × 941 = 14115 bytes.
  EXPECT_EQ(c.fs.files.at("/out/PROVA_12.dat").size(), 15u * 941);
}

TEST(CompileCommand, TheAuthorsFilesAreOnlyRead) {
  Compilation c;
  const std::string line =
      kCleanLineHead + "cartello_indicatore, 25, (A)\r\ncartello_indicatore, 75, (B)\r\n";
  c.run(line, kCleanTrainHead);
  EXPECT_EQ(c.fs.files.at(kLineSource), line);
  EXPECT_EQ(c.fs.files.at(kTrainSource), kCleanTrainHead);
  for (const std::string& entry : c.fs.log) {
    // Log entries begin with the operation's name, so `rfind(prefix, 0)` tests for a prefix: no
    // removal of any kind, and no write under /src.
    EXPECT_EQ(entry.rfind("remove", 0), std::string::npos) << entry;
    EXPECT_FALSE(entry.rfind("write /src", 0) == 0) << entry;
  }
}

// An error writes no file, and leaves an older compiled set as it was; the
// files the rules make are written only when asked for.
TEST(CompileCommand, ARecordedCodeIsShownAtItsFieldAndNothingIsWritten) {
  const std::string line = kCleanLineHead +
                           "cartello_indicatore,  27725,   (A)\r\n"
                           "cartello_indicatore,  27750,   (P.L.      )(AUTOMATICO)\r\n[fine]\r\n";
  Compilation c;
  // A stale route file is planted to prove that a failed compile leaves it alone.
  c.fs.files["/out/PROVA_12.dat"] = "the last good build";
  c.run(line, kCleanTrainHead + "[fine]\r\n");
  EXPECT_EQ(c.status, exit_status::kScenarioErrors);
  // Column 23 is where 27750 starts: "cartello_indicatore," is 20 characters, and two spaces
  // follow, so the caret line has 22 spaces.
  EXPECT_EQ(c.err.str(),
            "/src/PROVA_linea.txt:5:23: error 6: sign on a cell that is already taken, at 27750 m "
            "(cell 556): cell 556 holds a sign, put there by the row at line 4; move the sign to a "
            "cell of its own\n"
            "cartello_indicatore,  27750,   (P.L.      )(AUTOMATICO)\n"
            "                      ^\n"
            "1 error, no warning\n"
            "scenario-builder compile: no compiled file was written, and any older ones were "
            "left as they are; correct the errors, or give --write-on-error for the files the "
            "rules make of these sources\n");
  EXPECT_EQ(c.fs.files.at("/out/PROVA_12.dat"), "the last good build");
  EXPECT_FALSE(c.fs.files.count("/out/PROVA_12.sim"));

  // With --write-on-error the files are written, yet the status still reports the scenario errors.
  Compilation asked;
  CompileOptions o;
  o.write_on_error = true;
  asked.run(line, kCleanTrainHead + "[fine]\r\n", o);
  EXPECT_EQ(asked.status, exit_status::kScenarioErrors);
  EXPECT_TRUE(asked.fs.files.count("/out/PROVA_12.dat"));
}

TEST(CompileCommand, CodesOfTheTrainSourcePointIntoIt) {
  Compilation c;
  c.run(kCleanLineHead + "[fine]\r\n",
        kCleanTrainHead +
            "stazione,  1325, 12,  300,  0, 0, 0,  0,0,0,  0,0,0,    0,   0, 0, 0, A\r\n");
  EXPECT_EQ(c.status, exit_status::kScenarioErrors);
  EXPECT_NE(c.err.str().find("/src/PROVA_12-.txt:3:12: error 8: station position not a multiple "
                             "of 50, at 1325 m; round the position to a multiple of 50\n"),
            std::string::npos)
      << c.err.str();
}

TEST(CompileCommand, EveryCodeOfThePassIsReported) {
  Compilation c;
  // Two slowdowns whose marks before the start find no free cell: signals fill the cells.
  std::string signals;
  // Three signals in each of the stretches 250–350, 550–650 and 900–1000 m before 5000 m:
  // 4650–4750, 4350–4450 and 4000–4100 m.
  for (int p : {4650, 4700, 4750, 4350, 4400, 4450, 4000, 4050, 4100})
    signals += "segnale, " + std::to_string(p) + ", 1, 1, 0, 0, 0, 0, 0, 0, 0, 0\r\n";
  c.run(kCleanLineHead + "[fine]\r\n",
        kCleanTrainHead + signals + "rallentamento, 5000, 130, 100, 0, 0, 0\r\n");
  EXPECT_EQ(c.status, exit_status::kScenarioErrors);
  const std::string err = c.err.str();
  const std::string expected =
      "/src/PROVA_12-.txt:12:16: error 12: no room for a mark before a slowdown, for the slowdown "
      "at 5000 m (its start in cell 101); clear one cell in each of the stretches 250 to 350, 550 "
      "to 650 and 900 to 1000 m "
      "before the slowdown\n";
  // Searching again from i + 1 counts each copy once; three copies are required, so repeated
  // reports of the same code are not merged into one.
  std::size_t times = 0;
  for (auto i = err.find(expected); i != std::string::npos; i = err.find(expected, i + 1)) ++times;
  EXPECT_EQ(times, 3u) << err;
}

TEST(CompileCommand, WarningsChangeNothingInTheOutput) {
  Compilation c;
  c.run(kCleanLineHead + "[fine]\r\n",
        kCleanTrainHead +
            "velocita, 5000, 90\r\nvelocita, 4000, 70\r\n"
            "stazione,  8000, 300,  300,  0, 0, 0,  0,0,0,  0,0,0,    0,   0, 0, 0, A\r\n");
  // Warnings alone leave the exit status at zero.
  EXPECT_EQ(c.status, exit_status::kOk);
  const std::string err = c.err.str();
  EXPECT_NE(
      err.find("PROVA_12-.txt:4:11: warning: speed row at 4000 m comes after a row at 5000 m"),
      std::string::npos)
      << err;
  // 300 does not fit in 8 bits and is stored as 300 − 256 = 44; column 18 is the third field of
  // the station row.
  EXPECT_NE(
      err.find("PROVA_12-.txt:5:18: warning: the value 300 does not fit its 8-bit field and is "
               "stored as 44"),
      std::string::npos)
      << err;
}

TEST(CompileCommand, AStationEndMarkOverAnElementIsAWarning) {
  Compilation c;
  c.run(kCleanLineHead + "cartello_indicatore, 8050, (S)\r\n[fine]\r\n",
        kCleanTrainHead +
            "stazione,  8000, 12,  300,  0, 0, 0,  0,0,0,  0,0,0,    0,   0, 0, 0, A\r\n");
  EXPECT_EQ(c.status, exit_status::kOk);
  // 8050 m is cell 162, which the end mark of the station at 8000 m also claims; this is a
  // warning, and the status stays zero.
  EXPECT_NE(c.err.str().find("warning: the end mark of station A overwrites a sign in cell 162"),
            std::string::npos)
      << c.err.str();
}

TEST(CompileCommand, GuardsWriteNothingAndExitThree) {
  Compilation c;
  // A signal at position 0 takes cell 1, which is a reserved slot, so the compile stops with fatal
  // error 1250 and not with a scenario error.
  c.run(kCleanLineHead + "[fine]\r\n",
        kCleanTrainHead + "segnale, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0\r\n");
  EXPECT_EQ(c.status, exit_status::kFatal);
  EXPECT_NE(c.err.str().find("error 1250"), std::string::npos) << c.err.str();
  EXPECT_EQ(c.fs.files.count("/out/PROVA_12.dat"), 0u);
}

// What became of the files is said in the run's language on the terminal,
// and stays English in the JSON report, for scripts.
TEST(CompileCommand, TheOutcomeIsSaidInTheLanguageAndKeptEnglishForScripts) {
  const std::string train = kCleanTrainHead + "segnale, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0\r\n";
  Compilation text;
  // `named` gives an optional-like value, dereferenced here because "it" is a language the tool
  // knows.
  text.language = *Language::named("it");
  text.run(kCleanLineHead + "[fine]\r\n", train);
  EXPECT_EQ(text.status, exit_status::kFatal);
  EXPECT_NE(text.err.str().find("scenario-builder compile: errore 1250: una posizione riservata "
                                "(oggetto 85 parametro1 o cella 1 dato1) era già stata riempita "
                                "dalle sorgenti: non è stato scritto alcun file compilato\n"),
            std::string::npos)
      << text.err.str();
  Compilation json;
  json.language = text.language;
  CompileOptions o;
  o.format = ReportFormat::kJson;
  json.run(kCleanLineHead + "[fine]\r\n", train, o);
  EXPECT_EQ(json.status, exit_status::kFatal);
  // In JSON mode the report goes to the output stream as one document; the "problem" field stays
  // English in any language.
  const nlohmann::json report = nlohmann::json::parse(json.out.str());
  EXPECT_EQ(report["problem"],
            "error 1250: a reserved slot (item 85 parametro1 or cell 1 dato1) was already set by "
            "the sources: no compiled file was written");
  // The translation beside it, only when the run speaks another language.
  EXPECT_EQ(report["problem_translated"],
            "errore 1250: una posizione riservata (oggetto 85 parametro1 o cella 1 dato1) era già "
            "stata riempita dalle sorgenti: non è stato scritto alcun file compilato");
  // The default language is English, so the report has no translation field.
  Compilation english_json;
  english_json.run(kCleanLineHead + "[fine]\r\n", train, o);
  EXPECT_FALSE(nlohmann::json::parse(english_json.out.str()).contains("problem_translated"));
}

TEST(CompileCommand, NoLineLengthWritesNothing) {
  Compilation c;
  // No `lunghezza percorso` row, hence error 25; the file system still holds only the two sources,
  // so nothing at all was written.
  c.run("[generale]\r\nsfondo uno, 1\r\n[x]\r\n[fine]\r\n", kCleanTrainHead);
  EXPECT_EQ(c.status, exit_status::kScenarioErrors);
  EXPECT_NE(c.err.str().find("error 25"), std::string::npos) << c.err.str();
  EXPECT_EQ(c.fs.files.size(), 2u);
}

// "linea.txt" carries no scenario prefix, so the identity cannot come from the names and the usage
// message points to --scenario.
TEST(CompileCommand, IdentityFromNamesOrOptions) {
  Compilation without;
  CompileOptions o;
  o.line_source = "/src/linea.txt";
  o.train_source = kTrainSource;
  without.fs.files["/src/linea.txt"] = kCleanLineHead;
  // This bypasses `Compilation::run`, which would overwrite the default source paths and not the
  // one named here.
  Environment env{without.fs, without.out, without.err};
  EXPECT_EQ(compile_command(o, env), exit_status::kUsage);
  EXPECT_NE(without.err.str().find("--scenario"), std::string::npos);

  Compilation with;
  CompileOptions o2;
  o2.scenario = "ALTRO";
  o2.train_number = "7";
  // The options give the identity, so the outputs are named ALTRO_7 and not after the source
  // files.
  EXPECT_EQ(with.run(kCleanLineHead, kCleanTrainHead, o2), exit_status::kOk);
  EXPECT_TRUE(with.fs.files.count("/out/ALTRO_7.sim"));
}

TEST(CompileCommand, MissingSourceIsReportedByName) {
  Compilation c;
  CompileOptions o;
  o.line_source = "/nowhere/X_linea.txt";
  o.train_source = kTrainSource;
  c.fs.files[kTrainSource] = kCleanTrainHead;
  Environment env{c.fs, c.out, c.err};
  // The line source is absent; this is a file failure that names the path, not a usage error.
  EXPECT_EQ(compile_command(o, env), exit_status::kFileFailure);
  EXPECT_NE(c.err.str().find("/nowhere/X_linea.txt"), std::string::npos);
}

TEST(CompileCommand, JsonCarriesTheOutcome) {
  Compilation c;
  CompileOptions o;
  o.format = ReportFormat::kJson;
  // With no track plan and --write-on-error, only the .sim and .dat files appear in "files".
  o.no_track_plan = true;
  o.write_on_error = true;
  c.run(kCleanLineHead + "pendenza, 50000, 3\r\n[fine]\r\n", kCleanTrainHead, o);
  EXPECT_EQ(c.status, exit_status::kScenarioErrors);
  // In JSON mode the error stream stays empty: the diagnostics and the summary all go into the
  // report.
  EXPECT_EQ(c.err.str(), "");
  const auto j = nlohmann::json::parse(c.out.str());
  EXPECT_EQ(j["code"], 15);
  EXPECT_EQ(j["position"], 50000);
  EXPECT_TRUE(j["fatal"].is_null());
  EXPECT_EQ(j["files"], nlohmann::json({"/out/PROVA_12.sim", "/out/PROVA_12.dat"}));
  ASSERT_EQ(j["diagnostics"].size(), 1u);
  EXPECT_EQ(j["diagnostics"][0]["line"], 4);
  EXPECT_EQ(j["diagnostics"][0]["column"], 11);
  EXPECT_EQ(j["diagnostics"][0]["severity"], "error");
  EXPECT_EQ(j["diagnostics"][0]["code"], 15);
  EXPECT_TRUE(j["diagnostics"][0]["name"].is_null());
  EXPECT_EQ(j["summary"], "1 error, no warning");
}

}  // namespace
}  // namespace sb

namespace sb {
namespace {

namespace fs = std::filesystem;

// The built-in sources through `compile` give the bytes of the one-shot run.
TEST(CompileCommandBuiltIn, SameBytesAsTheOneShotRun) {
  // The reference: `run_sequence` on a fake platform writes the one-shot run's files under
  // /opt/sim in `run`.
  testing::FakePlatform platform;
  MemoryFileSystem run;
  run_sequence(platform, run);

  MemoryFileSystem fs;
  std::ostringstream out, err;
  Environment env{fs, out, err};
  // `sources_command` writes the built-in author sources to /authors, which `compile` then reads
  // from the same file system.
  ASSERT_EQ(sources_command(SourcesOptions{"/authors"}, env), exit_status::kOk);
  CompileOptions o;
  o.line_source = "/authors/BORGOLUCE_linea.txt";
  o.train_source = "/authors/BORGOLUCE_5127-.txt";
  o.directory = "/out";
  ASSERT_EQ(compile_command(o, env), exit_status::kOk) << err.str();
  // Each of the three compiled files must match the one-shot run byte for byte.
  for (const char* name : {"BORGOLUCE_linea.dat", "BORGOLUCE_5127.sim", "BORGOLUCE_5127.dat"})
    EXPECT_EQ(fs.files.at(std::string("/out/") + name),
              run.files.at(std::string("/opt/sim/") + name))
        << name;
}

// The options that the built-in card needs beyond its sources.
const std::vector<const char*> kBuiltinDocumentOptions = {
    "--stop",       "CAMPOSERENO=7.41",
    "--stop",       "ROCCAFIORITA=7.50",
    "--stop",       "PIANVERDE=7.58/8.06",
    "--stop",       "ACQUAVIVA MONTANA=8.32",
    "--stop",       "CASTAGNETO ALTO=8.53",
    "--stop",       "SANTA LUCIA DEI MONTI=9.05",
    "--stop",       "PASSO DEI CORVI=9.43",
    "--stop",       "ROCCALBA=10.06",
    "--stop",       "CASTELROSSINO BORGO=10.24",
    "--station-km", "PIANVERDE=26+700",
    "--card-break", "PIANVERDE",
    "--card-break", "SAN VITO IN ALPE",
    "--tunnel",     "SERRALTA"};

// The built-in sources and notes source, compiled with the documents and
// the options above, give the one-shot run's three documents byte for byte.
TEST(CompileCommandBuiltIn, DocumentsAreTheOneShotRunsBytes) {
  testing::FakePlatform platform;
  MemoryFileSystem run;
  run_sequence(platform, run);

  testing::CommandRun c;
  // The same flow as above, but through the command line, so the options are parsed and not set in
  // a struct.
  ASSERT_EQ(c.run({"sources", "-o", "/authors"}), exit_status::kOk);
  std::vector<const char*> arguments = {"compile", "/authors/BORGOLUCE_linea.txt",
                                        "/authors/BORGOLUCE_5127-.txt", "-o", "/out"};
  arguments.insert(arguments.end(), kBuiltinDocumentOptions.begin(), kBuiltinDocumentOptions.end());
  ASSERT_EQ(c.run(arguments), exit_status::kOk) << c.err.str();
  // The stop, break and tunnel options must raise no diagnostic at all for the built-in card.
  EXPECT_EQ(c.err.str(), "no error, no warning\n");
  for (const char* name : {"BORGOLUCE_5127_scheda_treno.txt", "BORGOLUCE_5127_rallentamenti.txt",
                           "BORGOLUCE_5127_note.txt"})
    EXPECT_EQ(c.files.files.at(std::string("/out/") + name),
              run.files.at(std::string("/opt/sim/") + name))
        << name;
}

// The run's language is for the person at the terminal: the sources, the
// compiled files and the crew documents, which the simulator and scripts
// read, are the same bytes in every language.
TEST(CompileCommandBuiltIn, TheFilesWrittenAreTheSameInEveryLanguage) {
  // Filled from the first language, "en", and compared against in each later pass.
  std::map<std::string, std::string> english;
  for (const char* code : {"en", "it", "pseudo"}) {
    SCOPED_TRACE(code);
    testing::CommandRun c;
    ASSERT_EQ(c.run({"--lang", code, "sources", "-o", "/authors"}), exit_status::kOk);
    std::vector<const char*> arguments = {
        "--lang", code,  "compile", "/authors/BORGOLUCE_linea.txt", "/authors/BORGOLUCE_5127-.txt",
        "-o",     "/out"};
    arguments.insert(arguments.end(), kBuiltinDocumentOptions.begin(),
                     kBuiltinDocumentOptions.end());
    ASSERT_EQ(c.run(arguments), exit_status::kOk) << c.err.str();
    // Nine files in all, so the comparison covers the sources as well as the compiled files and
    // the documents.
    ASSERT_EQ(c.files.files.size(), 9u);
    if (english.empty()) english = c.files.files;
    EXPECT_EQ(c.files.files, english);
  }
}

// Every file operation of `compile` can fail: the failure is reported by
// name, the exit status is 4 (not 1, which is a mistake in the scenario),
// and the author's sources are untouched.
TEST(CompileCommandFaults, EveryFailingOperationIsReportedAndTheSourcesSurvive) {
  auto prepare = [](MemoryFileSystem& fs) {
    fs.files[kLineSource] = kCleanLineHead + "[fine]\r\n";
    fs.files[kTrainSource] = kCleanTrainHead + "[fine]\r\n";
  };
  CompileOptions o;
  o.line_source = kLineSource;
  o.train_source = kTrainSource;
  o.directory = "/out";
  // A clean run records the operation log that the fault loop replays.
  MemoryFileSystem clean;
  prepare(clean);
  {
    std::ostringstream out, err;
    Environment env{clean, out, err};
    ASSERT_EQ(compile_command(o, env), exit_status::kOk);
  }
  const int operation_count = static_cast<int>(clean.log.size());
  // `fail_at` is 1-based, and entry n − 1 of the log is the operation that the n-th run fails.
  for (int n = 1; n <= operation_count; ++n) {
    const std::string operation = clean.log[static_cast<std::size_t>(n - 1)];
    // Existence checks and directory creation are not made to fail here.
    if (operation.rfind("exists ", 0) == 0 || operation.rfind("mkdir ", 0) == 0) continue;
    MemoryFileSystem fs;
    prepare(fs);
    fs.fail_at = n;
    std::ostringstream out, err;
    Environment env{fs, out, err};
    EXPECT_EQ(compile_command(o, env), exit_status::kFileFailure) << operation;
    // The path is the text after the first space: "write /out/PROVA_12.dat" gives
    // /out/PROVA_12.dat.
    const std::string path = operation.substr(operation.find(' ') + 1);
    EXPECT_NE(err.str().find(path), std::string::npos) << err.str();
    EXPECT_EQ(fs.files.at(kLineSource), kCleanLineHead + "[fine]\r\n");
    EXPECT_EQ(fs.files.at(kTrainSource), kCleanTrainHead + "[fine]\r\n");
  }
}

// On disk: the built-in sources written into a directory of the test's own,
// removed afterwards whatever the outcome.
class CompileCommandOnDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    // Clears anything left by an earlier process with the same id before writing the sources.
    fs::remove_all(dir_);
    ASSERT_EQ(sources_command(SourcesOptions{dir_.string()}, env_), exit_status::kOk) << err_.str();
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The process id keeps concurrent test processes out of each other's directory.
  const fs::path dir_ = fs::temp_directory_path() / ("sb_compile_" + std::to_string(::getpid()));
  DiskFileSystem disk_;
  std::ostringstream out_, err_;
  // Members are built in declaration order, so `env_` must come after the file system and the
  // streams it binds.
  Environment env_{disk_, out_, err_};
};

// The sources keep their bytes and their time stamps.
TEST_F(CompileCommandOnDisk, SourcesKeepTheirBytesAndTimeStamps) {
  const fs::path line = dir_ / "BORGOLUCE_linea.txt";
  const fs::path train = dir_ / "BORGOLUCE_5127-.txt";
  // The time stamps are taken before the compile, so any write to a source would show as a change.
  const auto line_time = fs::last_write_time(line);
  const auto train_time = fs::last_write_time(train);
  const std::string line_bytes = disk_.read(line.string());
  CompileOptions o;
  o.line_source = line.string();
  o.train_source = train.string();
  // The outputs go into the same directory, so an output path could clash with a source path.
  o.directory = dir_.string();  // the compiled files beside the sources
  EXPECT_EQ(compile_command(o, env_), exit_status::kOk) << err_.str();
  EXPECT_EQ(fs::last_write_time(line), line_time);
  EXPECT_EQ(fs::last_write_time(train), train_time);
  EXPECT_EQ(disk_.read(line.string()), line_bytes);
  EXPECT_TRUE(fs::exists(dir_ / "BORGOLUCE_5127.dat"));
}

// An output that is a source under another name is refused before anything is
// read or written: here the line source is named like the track plan.
TEST_F(CompileCommandOnDisk, AnOutputThatIsASourceIsRefused) {
  const fs::path line = dir_ / "BORGOLUCE_linea.dat";
  // The line source now bears the name that the track plan would be written under.
  fs::rename(dir_ / "BORGOLUCE_linea.txt", line);
  const std::string bytes = disk_.read(line.string());
  CompileOptions o;
  o.line_source = line.string();
  o.train_source = (dir_ / "BORGOLUCE_5127-.txt").string();
  o.scenario = "BORGOLUCE";
  // The directory is spelled "dir/./../dir", so the clash shows only once the paths are resolved.
  o.directory = (dir_ / "." / ".." / dir_.filename()).string();
  EXPECT_EQ(compile_command(o, env_), exit_status::kUsage);
  EXPECT_NE(err_.str().find("is the line source this command reads"), std::string::npos)
      << err_.str();
  EXPECT_EQ(disk_.read(line.string()), bytes);
  // The refusal comes before any write, so not even the route file exists.
  EXPECT_FALSE(fs::exists(dir_ / "BORGOLUCE_5127.dat"));
}

}  // namespace
}  // namespace sb

namespace sb {
namespace {

// The crew documents of an author's scenario (tests/data/documents): a short
// line with stops, boards, a tunnel, a junction, two slowdowns and notes.
class CompileDocuments : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test starts with the line, train and notes sources under /w in the command run's memory
    // files.
    for (const char* name : {"VALLE_linea.txt", "VALLE_7-.txt", "VALLE_7-note.txt"})
      c.files.files[std::string("/w/") + name] = data(name);
  }

  static std::string data(const std::string& name) {
    // The expected documents and the sources come from the real test data directory, not from the
    // memory file system.
    return DiskFileSystem().read(std::string(SCENARIO_BUILDER_TEST_DATA_DIR) + "/documents/" +
                                 name);
  }

  // `compile` of the scenario into /out with `options` after the sources.
  static int compile_in(testing::CommandRun& run, const std::vector<const char*>& options) {
    std::vector<const char*> arguments = {"compile", "/w/VALLE_linea.txt", "/w/VALLE_7-.txt", "-o",
                                          "/out"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    return run.run(arguments);
  }
  // Uses the fixture's run, so files from earlier calls in the same test stay for later ones.
  int compile(const std::vector<const char*>& options) { return compile_in(c, options); }

  // The paths whose bytes differ between two file systems' files.
  static std::vector<std::string> changed(const std::map<std::string, std::string>& a,
                                          const std::map<std::string, std::string>& b) {
    // Paths in `a` that are absent from `b` or hold other bytes, then paths only in `b`: a {x:1,
    // y:2} against b {x:1, y:3, z:0} gives y, then z.
    std::vector<std::string> paths;
    for (const auto& [path, bytes] : a)
      if (!b.count(path) || b.at(path) != bytes) paths.push_back(path);
    for (const auto& [path, bytes] : b)
      if (!a.count(path)) paths.push_back(path);
    return paths;
  }

  bool has(const std::string& path) const { return c.files.files.count(path) != 0; }

  testing::CommandRun c;
};

TEST_F(CompileDocuments, TheCardAndTheFormAreThoseOfTheSources) {
  ASSERT_EQ(
      compile({"--stop", "PRATO DI SOTTO=9.05", "--stop", "COLLE=9.17", "--card-break",
               "SAN BARTOLOMEO", "--classification", "REG", "--blocked-mass", "210", "--category",
               "A", "--running-speed", "40=35", "--station-km", "COLLE=22+010"}),
      exit_status::kOk)
      << c.err.str();
  EXPECT_EQ(c.err.str(), "no error, no warning\n");
  // Compiled with these options, the card and the slowdown form must equal the stored expected
  // documents byte for byte.
  EXPECT_EQ(c.files.files.at("/out/VALLE_7_scheda_treno.txt"), data("VALLE_7_scheda_treno.txt"));
  EXPECT_EQ(c.files.files.at("/out/VALLE_7_rallentamenti.txt"), data("VALLE_7_rallentamenti.txt"));
  // The notes source, found beside the train source: every line ends in CR
  // LF, its last one too.
  EXPECT_EQ(c.files.files.at("/out/VALLE_7_note.txt"), data("VALLE_7-note.txt") + "\r\n");
}

// Without --documents nothing but the compiled files is written, and crew
// documents made by hand stay; any document option asks for them.
TEST_F(CompileDocuments, DocumentsAreWrittenOnlyWhenAsked) {
  c.files.files["/out/VALLE_7_scheda_treno.txt"] = "made by hand";
  // No document option, so the hand-made card survives and no other document appears.
  ASSERT_EQ(compile({}), exit_status::kOk) << c.err.str();
  EXPECT_EQ(c.files.files.at("/out/VALLE_7_scheda_treno.txt"), "made by hand");
  EXPECT_FALSE(has("/out/VALLE_7_rallentamenti.txt"));
  EXPECT_FALSE(has("/out/VALLE_7_note.txt"));

  c.files.files["/w/other notes.txt"] = "altre note";
  // Any document option, here --notes, writes the whole document set and so replaces the hand-made
  // card.
  ASSERT_EQ(compile({"--notes", "/w/other notes.txt"}), exit_status::kOk) << c.err.str();
  EXPECT_EQ(c.files.files.at("/out/VALLE_7_note.txt"), "altre note\r\n");
  EXPECT_NE(c.files.files.at("/out/VALLE_7_scheda_treno.txt"), "made by hand");
  // Without notes there is no notes document.
  c.files.files.erase("/w/VALLE_7-note.txt");
  c.files.files.erase("/out/VALLE_7_note.txt");
  // The notes source was erased, so --documents writes the other documents but no notes document.
  ASSERT_EQ(compile({"--documents"}), exit_status::kOk) << c.err.str();
  EXPECT_TRUE(has("/out/VALLE_7_rallentamenti.txt"));
  EXPECT_FALSE(has("/out/VALLE_7_note.txt"));
}

// A compile with errors writes no document, and the last good ones stay;
// a document that would replace a file compile reads is refused.
TEST_F(CompileDocuments, TheLastGoodSetStaysAndNoFileReadIsReplaced) {
  ASSERT_EQ(compile({"--documents"}), exit_status::kOk) << c.err.str();
  const std::map<std::string, std::string> good = c.files.files;
  // Appending this row makes the compile fail with scenario errors, so no document may change.
  c.files.files["/w/VALLE_7-.txt"] += "velocita, 9000, 5000\r\n";
  EXPECT_EQ(compile({"--documents"}), exit_status::kScenarioErrors);
  // Restores the train source, so the later comparison with `good` checks only what the commands
  // wrote.
  c.files.files["/w/VALLE_7-.txt"] = good.at("/w/VALLE_7-.txt");
  // Both spellings name the notes output itself, and both must be refused.
  for (const char* notes : {"/out/VALLE_7_note.txt", "/out/./VALLE_7_note.txt"}) {
    EXPECT_EQ(compile({"--notes", notes}), exit_status::kUsage);
    EXPECT_NE(c.err.str().find("is the notes this command reads"), std::string::npos)
        << c.err.str();
  }
  // Nothing differs from the good set, whether replaced, added or removed.
  EXPECT_EQ(changed(c.files.files, good), std::vector<std::string>{});
}

// The compiled files and the documents are one set: a failure at any of its
// files leaves every older file as it was.
TEST_F(CompileDocuments, TheDocumentsAreWrittenInOneSetWithTheCompiledFiles) {
  ASSERT_EQ(compile({"--documents"}), exit_status::kOk) << c.err.str();
  for (auto& [path, bytes] : c.files.files)
    if (path.rfind("/out/", 0) == 0) bytes = "older";
  const std::map<std::string, std::string> older = c.files.files;
  testing::CommandRun clean;
  clean.files.files = older;
  // Starting from the same older files gives the same log as each failing run, so entry n matches
  // the operation that run fails.
  ASSERT_EQ(compile_in(clean, {"--documents"}), exit_status::kOk);
  const std::vector<std::string>& log = clean.files.log;
  int failed = 0;
  for (std::size_t n = 1; n <= log.size(); ++n) {
    // Only writes and renames under /out are failed; other operations are skipped.
    if (log[n - 1].rfind("rename /out/", 0) != 0 && log[n - 1].rfind("write /out/", 0) != 0)
      continue;
    testing::CommandRun r;
    r.files.files = older;
    r.files.fail_at = static_cast<int>(n);
    EXPECT_EQ(compile_in(r, {"--documents"}), exit_status::kFileFailure) << log[n - 1];
    // An empty difference also means that no file written aside was left behind, since `changed`
    // lists paths found only in the failed run.
    EXPECT_EQ(changed(r.files.files, older), std::vector<std::string>{}) << log[n - 1];
    ++failed;
  }
  EXPECT_EQ(failed, 12);  // six files, each written aside and renamed
}

// A character of the notes that Windows-1252 lacks is refused with its
// place, and nothing is written.
TEST_F(CompileDocuments, NotesWithACharacterWindows1252LacksAreRefused) {
  c.files.files["/w/VALLE_7-note.txt"] = "Treno 7\r\nda Valle \xE2\x86\x92 Monte\r\n";
  // A bad character in the notes is a file failure, not a usage error, and no compiled file is
  // written either.
  EXPECT_EQ(compile({"--documents"}), exit_status::kFileFailure);
  EXPECT_EQ(
      c.err.str(),
      "scenario-builder compile: /w/VALLE_7-note.txt:2:10: the character U+2192 (\xE2\x86\x92) "
      "is not in Windows-1252, the code page of the crew documents: write it otherwise; no "
      "file was written\n");
  EXPECT_FALSE(has("/out/VALLE_7.dat"));
}

// A value that an option does not take is a usage error naming the option,
// the value and what it takes; nothing is written.
TEST_F(CompileDocuments, AWrongOptionValueIsAUsageError) {
  const struct {
    std::vector<const char*> options;
    const char* message;
  } cases[] = {
      {{"--stop", "COLLE=9.5"}, "--stop: \"COLLE=9.5\" does not give its times as H.MM"},
      {{"--stop", "COLLE=9.17/25.60"}, "--stop: \"COLLE=9.17/25.60\" does not give its times"},
      {{"--stop", "COLLE"}, "--stop: \"COLLE\" is not STATION=ARRIVAL[/DEPARTURE]"},
      {{"--station-km", "COLLE=22+01"}, "--station-km: \"COLLE=22+01\" does not give a chainage"},
      {{"--running-speed", "70"}, "--running-speed: \"70\" is not LIMIT=SPEED"},
      {{"--category", "AB"}, "--category: \"AB\" is not one letter"},
      {{"--blocked-mass", "2.5"}, "--blocked-mass: \"2.5\" is not a whole number of tonnes"},
      {{"--classification", "DIRETTISSIMO"}, "is longer than the card's box, which holds 11"},
      {{"--stop", "COLE=9.17"},
       "--stop: no station of the train source is called \"COLE\" (a station is named as its "
       "`stazione` row spells it); did you mean \"COLLE\"?"},
      {{"--card-break", " MONTE "}, "--card-break: \"MONTE\" is the last station of the timetable"},
      {{"--tunnel", "MONTE ALT"}, "m before its start); did you mean \"MONTE ALTO\"?"},
  };
  for (const auto& t : cases) {
    // The fixture's error stream builds up across calls; it is cleared so that `find` cannot match
    // a message left by an earlier case.
    c.err.str("");
    EXPECT_EQ(compile(t.options), exit_status::kUsage) << t.message;
    EXPECT_NE(c.err.str().find(t.message), std::string::npos) << c.err.str();
    // Each refusal happens before any write, so no route file appears in any case.
    EXPECT_FALSE(has("/out/VALLE_7.dat")) << t.message;
  }
}

}  // namespace
}  // namespace sb
