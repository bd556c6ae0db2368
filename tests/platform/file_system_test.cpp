// Files written in pieces: every piece lands at its position, whatever the
// order, and on disk the file is replaced whole or not at all.
#include "platform/file_system.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "support/memory_file_system.h"
#include "translation/language.h"

namespace sb {
namespace {

namespace fs = std::filesystem;

// Three pieces out of order: the file is "abcdefghij".
void three_pieces(const std::function<void(std::uint64_t, std::string_view)>& write) {
  write(4, "efgh");
  write(0, "abcd");
  write(8, "ij");
}

TEST(FileSystemPieces, AFileSystemWithoutPiecesGetsThemJoined) {
  testing::MemoryFileSystem files;
  files.write_pieces("/x/a.dat", 10, three_pieces);
  EXPECT_EQ(files.files.at("/x/a.dat"), "abcdefghij");
  EXPECT_EQ(files.log, std::vector<std::string>{"write /x/a.dat"});
}

class FileSystemOnDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("sb_pieces_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string file(const char* name) const { return (dir_ / name).string(); }
  bool a_temporary_is_left() const {
    for (const auto& entry : fs::directory_iterator(dir_))
      if (entry.path().extension() == ".tmp") return true;
    return false;
  }

  DiskFileSystem files_;
  fs::path dir_;
};

// One file reached by several paths is one file; two files, or a file and a
// path with nothing at it, are not.
TEST_F(FileSystemOnDisk, SameFileFollowsSpellingsAndLinks) {
  files_.write(file("a.dat"), "a");
  files_.write(file("b.dat"), "a");
  fs::create_directories(dir_ / "sub");
  fs::create_symlink(dir_ / "a.dat", dir_ / "link.svg");
  fs::create_hard_link(dir_ / "a.dat", dir_ / "hard.dat");
  const std::string a = file("a.dat");
  for (const std::string& other :
       {a, (dir_ / "." / "a.dat").string(), (dir_ / "sub" / ".." / "a.dat").string(),
        file("link.svg"), file("hard.dat")})
    EXPECT_TRUE(files_.same_file(other, a)) << other;
  for (const std::string& other : {file("b.dat"), file("none.dat"), file("sub")})
    EXPECT_FALSE(files_.same_file(other, a)) << other;
  EXPECT_FALSE(files_.same_file(file("none.dat"), file("none.dat")));
  EXPECT_TRUE(files_.is_directory(file("sub")));
  EXPECT_FALSE(files_.is_directory(a));
}

// Whatever size is announced, the file holds its pieces and nothing more.
TEST_F(FileSystemOnDisk, PiecesReplaceALongerOlderFile) {
  for (const std::uint64_t announced : {0, 10, 3, 1 << 20}) {
    files_.write(file("a.dat"), std::string(100000, 'z'));
    files_.write_pieces(file("a.dat"), announced, three_pieces);
    EXPECT_EQ(files_.read(file("a.dat")), "abcdefghij") << announced;
    EXPECT_FALSE(a_temporary_is_left());
  }
}

TEST_F(FileSystemOnDisk, AProducerThatFailsLeavesTheOlderFile) {
  files_.write(file("a.dat"), "old");
  EXPECT_THROW(files_.write_pieces(file("a.dat"), 3,
                                   [](const auto& write) {
                                     write(0, "new");
                                     throw std::runtime_error("no more pieces");
                                   }),
               std::runtime_error);
  EXPECT_EQ(files_.read(file("a.dat")), "old");
  EXPECT_FALSE(a_temporary_is_left());
}

// Read into a string of the file's size, or piece by piece: empty files,
// and files around the size of one read, come back whole.
TEST_F(FileSystemOnDisk, FilesOfEverySizeReadBackWhole) {
  for (const std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{65535},
                              std::size_t{65536}, std::size_t{300001}}) {
    std::string bytes(n, '\0');
    for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>(i * 7 + i / 300);
    files_.write(file("b.dat"), bytes);
    EXPECT_EQ(files_.read(file("b.dat")), bytes) << n;
    const std::unique_ptr<PieceReader> pieces = files_.read_pieces(file("b.dat"));
    std::string joined;
    std::string piece(65536, '\0');
    for (std::size_t got; (got = pieces->read(piece.data(), piece.size())) > 0;)
      joined.append(piece, 0, got);
    EXPECT_EQ(joined, bytes) << n;
  }
  EXPECT_THROW(files_.read_pieces(file("none.dat")), FileError);
}

// Files written as one set: none is replaced before every file of the set is
// complete, a failure at any step leaves every file as it was with nothing
// left beside it, and a program stopped in the middle leaves the older set,
// with nothing in the way of the next write.
namespace file_set {

namespace fs = std::filesystem;
using PendingFile = FileSystem::PendingFile;
using PieceSink = std::function<void(std::uint64_t, std::string_view)>;

// `bytes` handed over in pieces of `piece_size`, the last piece first, so
// that every piece must land at its own position.
FileSystem::Pieces backwards(std::string bytes, std::size_t piece_size) {
  return [bytes = std::move(bytes), piece_size](const PieceSink& write) {
    const std::string_view all = bytes;
    std::size_t start = (all.size() - 1) / piece_size * piece_size;
    for (;;) {
      write(start, all.substr(start, piece_size));
      if (start == 0) break;
      start -= piece_size;
    }
  };
}

// `bytes` in pieces of `piece_size`, first piece first.
FileSystem::Pieces forwards(std::string bytes, std::size_t piece_size) {
  return [bytes = std::move(bytes), piece_size](const PieceSink& write) {
    const std::string_view all = bytes;
    for (std::size_t start = 0; start < all.size(); start += piece_size)
      write(start, all.substr(start, piece_size));
  };
}

FileSystem::Pieces whole(std::string bytes) {
  return [bytes = std::move(bytes)](const PieceSink& write) { write(0, bytes); };
}

// A file of `n` bytes that no shorter or shifted copy matches.
std::string pattern(std::size_t n, char seed) {
  std::string bytes(n, '\0');
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>(seed + i * 7 + i / 251);
  return bytes;
}

// ---- In memory ----

struct Reported {
  std::string path, reason;
};

// The FileError a call throws; fails the test when it throws none.
Reported file_error_of(const std::function<void()>& call) {
  try {
    call();
  } catch (const FileError& e) {
    return {e.path(), e.reason()};
  }
  ADD_FAILURE() << "no FileError";
  return {};
}

const std::map<std::string, std::string> kOlderFiles = {
    {"/o/a", std::string(5000, 'a')}, {"/o/c", "old c"}, {"/o/other", "not in the set"}};

std::vector<PendingFile> memory_set() {
  return {{"/o/a", 3, whole("new")},
          {"/o/b", 0, backwards("new b, in pieces", 3)},
          {"/o/c", 6, whole("new c!")}};
}

TEST(MemoryFileSet, EveryFileIsProducedBeforeAnyIsReplaced) {
  testing::MemoryFileSystem files;
  files.files = kOlderFiles;
  files.write_set(memory_set());
  EXPECT_EQ(files.files, (std::map<std::string, std::string>{{"/o/a", "new"},
                                                             {"/o/b", "new b, in pieces"},
                                                             {"/o/c", "new c!"},
                                                             {"/o/other", "not in the set"}}));
  EXPECT_EQ(files.log, (std::vector<std::string>{"write /o/a", "write /o/b", "write /o/c",
                                                 "rename /o/a", "rename /o/b", "rename /o/c"}));
}

// A failure at any of the six steps, alone or with every later one, or a
// producer that throws: no file of the set changes.
TEST(MemoryFileSet, AFailureAtAnyStepLeavesEveryFileAsItWas) {
  const std::vector<std::string> steps = {"write /o/a",  "write /o/b",  "write /o/c",
                                          "rename /o/a", "rename /o/b", "rename /o/c"};
  for (const bool from_then_on : {false, true}) {
    for (int n = 1; n <= static_cast<int>(steps.size()); ++n) {
      testing::MemoryFileSystem files;
      files.files = kOlderFiles;
      files.fail_at = n;
      files.fail_from_then_on = from_then_on;
      const Reported e = file_error_of([&] { files.write_set(memory_set()); });
      const std::string& step = steps[static_cast<std::size_t>(n - 1)];
      EXPECT_EQ(e.path, step.substr(step.find(' ') + 1)) << step;
      EXPECT_EQ(files.files, kOlderFiles) << step;
      EXPECT_EQ(files.log.size(), static_cast<std::size_t>(n)) << "nothing after " << step;
    }
  }
  testing::MemoryFileSystem files;
  files.files = kOlderFiles;
  std::vector<PendingFile> set = memory_set();
  set[2].pieces = [](const PieceSink&) { throw std::runtime_error("no more pieces"); };
  EXPECT_THROW(files.write_set(set), std::runtime_error);
  EXPECT_EQ(files.files, kOlderFiles);
}

// The default of FileSystem, for a file system that has only write: every
// producer runs first, and a write that fails puts back the files written
// before it, deleting the one that was not there.
TEST(DefaultFileSet, AFailingWritePutsBackTheFilesWrittenBeforeIt) {
  testing::MemoryFileSystem clean;
  clean.files = kOlderFiles;
  clean.FileSystem::write_set(memory_set());
  EXPECT_EQ(clean.files.at("/o/a"), "new");
  EXPECT_EQ(clean.files.at("/o/b"), "new b, in pieces");
  EXPECT_EQ(clean.files.at("/o/c"), "new c!");
  for (int n = 1; n <= static_cast<int>(clean.log.size()); ++n) {
    const std::string& step = clean.log[static_cast<std::size_t>(n - 1)];
    if (step.rfind("exists ", 0) == 0) continue;  // a look-up cannot fail
    testing::MemoryFileSystem files;
    files.files = kOlderFiles;
    files.fail_at = n;
    EXPECT_THROW(files.FileSystem::write_set(memory_set()), FileError) << step;
    EXPECT_EQ(files.files, kOlderFiles) << step;
  }
  testing::MemoryFileSystem files;
  files.files = kOlderFiles;
  std::vector<PendingFile> set = memory_set();
  set[2].pieces = [](const PieceSink&) { throw std::runtime_error("no more pieces"); };
  EXPECT_THROW(files.FileSystem::write_set(set), std::runtime_error);
  EXPECT_EQ(files.files, kOlderFiles);
  EXPECT_TRUE(files.log.empty());
}

// ---- On disk ----

// Lowers the largest file this process may write, for as long as it lives,
// with the signal that goes with it ignored: a write beyond it then fails
// with EFBIG instead of ending the process.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &older_);
    rlimit lower = older_;
    lower.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &lower);
    older_handler_ = ::signal(SIGXFSZ, SIG_IGN);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &older_);
    ::signal(SIGXFSZ, older_handler_);
  }

 private:
  rlimit older_{};
  sighandler_t older_handler_ = SIG_DFL;
};

// What stands under a name: the bytes of a file, or what else it is. A
// failure shows its size and first bytes, not the whole of a large file.
struct Entry {
  std::string bytes;
  Entry() = default;
  Entry(std::string b) : bytes(std::move(b)) {}  // NOLINT: written as its bytes
  Entry(const char* b) : bytes(b) {}             // NOLINT
  bool operator==(const Entry&) const = default;
  friend void PrintTo(const Entry& e, std::ostream* out) {
    *out << e.bytes.size() << " bytes \"";
    for (const char c : std::string_view(e.bytes).substr(0, 24)) {
      if (c >= ' ' && c <= '~')
        *out << c;
      else
        *out << "\\x"
             << "0123456789abcdef"[(c >> 4) & 15] << "0123456789abcdef"[c & 15];
    }
    *out << (e.bytes.size() > 24 ? "...\"" : "\"");
  }
};

class FileSetOnDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    disk_.write(path("a.dat"), pattern(100000, 'a'));  // longer than its new bytes
    disk_.write(path("c.dat"), "old c");
    disk_.write(path("keep.txt"), "not in the set");
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  // Everything in the directory, below it too: a file by its bytes, a
  // directory or a link by what it is.
  std::map<std::string, Entry> snapshot() const {
    std::map<std::string, Entry> all;
    for (const auto& entry : fs::recursive_directory_iterator(dir_)) {
      const std::string name = fs::relative(entry.path(), dir_).string();
      if (entry.is_symlink())
        all[name] = "link to " + fs::read_symlink(entry.path()).string();
      else if (entry.is_directory())
        all[name] = "directory";
      else
        all[name] = disk_.read(entry.path().string());
    }
    return all;
  }

  // a.dat replaces a longer file, b.dat is new, c.dat is large and comes in
  // pieces, last first.
  std::vector<PendingFile> set() const {
    return {{path("a.dat"), 7, whole("new a.d")},
            {path("b.dat"), 0, whole("new b")},
            {path("c.dat"), 3 << 20, backwards(pattern(3 << 20, 'c'), 1 << 16)}};
  }

  const fs::path dir_ = fs::temp_directory_path() / ("sb_file_set_" + std::to_string(::getpid()));
  mutable DiskFileSystem disk_;
};

TEST_F(FileSetOnDisk, ASetReplacesOlderFilesWholeAndLeavesNothingBeside) {
  disk_.write_set(set());
  std::map<std::string, Entry> expected = {{"a.dat", "new a.d"},
                                           {"b.dat", "new b"},
                                           {"c.dat", pattern(3 << 20, 'c')},
                                           {"keep.txt", "not in the set"}};
  EXPECT_EQ(snapshot(), expected);
  // Written again over itself, with a shorter file where a longer one was.
  std::vector<PendingFile> again = set();
  again[2] = {path("c.dat"), 0, whole("short")};
  disk_.write_set(again);
  expected["c.dat"] = "short";
  EXPECT_EQ(snapshot(), expected);
}

// A failure at each step of each file: the open of a file, a piece the
// system refuses, a producer that throws, the rename. Every file stays as it
// was, with no temporary file or second name left; the error names the file
// and the system's reason.
TEST_F(FileSetOnDisk, AFailureAtAnyStepLeavesEveryFileAsItWas) {
  struct Case {
    const char* what;
    std::function<void(std::vector<PendingFile>&)> arrange;
    std::size_t failing;  // the file named in the error
    const char* reason;   // empty: the producer's exception passes through
    bool limit_file_size = false;
  };
  auto in_no_directory = [&](std::size_t i) {
    return [&, i](std::vector<PendingFile>& s) {
      s[i].path = path("missing/" + fs::path(s[i].path).filename().string());
    };
  };
  auto directory_at = [&](const char* name) {
    return [&, name](std::vector<PendingFile>&) {
      fs::remove(dir_ / name);
      fs::create_directories(dir_ / name);
      disk_.write(path(std::string(name) + "/inside"), "inside");
    };
  };
  const std::vector<Case> cases = {
      {"the second file cannot be created", in_no_directory(1), 1, "No such file or directory"},
      {"the last file cannot be created", in_no_directory(2), 2, "No such file or directory"},
      {"the system refuses a piece of the last file, after some were written",
       [](std::vector<PendingFile>& s) { s[2].pieces = forwards(pattern(3 << 20, 'c'), 1 << 16); },
       2, "File too large", true},
      {"a piece lies beyond any file",
       [](std::vector<PendingFile>& s) {
         s[1].pieces = [](const PieceSink& write) {
           write(0, "x");
           write(std::uint64_t{1} << 63, "y");
         };
       },
       1, "File too large"},
      {"the producer of the second file throws",
       [](std::vector<PendingFile>& s) {
         s[1].pieces = [](const PieceSink& write) {
           write(0, "some");
           throw std::runtime_error("no more pieces");
         };
       },
       1, ""},
      {"the first rename fails", directory_at("a.dat"), 0, "Is a directory"},
      {"the second rename fails, after the first", directory_at("b.dat"), 1, "Is a directory"},
      {"the last rename fails, after the two others", directory_at("c.dat"), 2, "Is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir_ / "a.dat");
    fs::remove_all(dir_ / "b.dat");
    fs::remove_all(dir_ / "c.dat");
    disk_.write(path("a.dat"), pattern(100000, 'a'));
    disk_.write(path("c.dat"), "old c");
    std::vector<PendingFile> s = set();
    c.arrange(s);
    const std::map<std::string, Entry> before = snapshot();
    try {
      std::unique_ptr<FileSizeLimit> limit;
      if (c.limit_file_size) limit = std::make_unique<FileSizeLimit>(1 << 20);
      disk_.write_set(s);
      ADD_FAILURE() << "no failure";
    } catch (const FileError& e) {
      EXPECT_EQ(e.path(), s[c.failing].path);
      EXPECT_EQ(e.reason(), c.reason);
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(c.reason), "") << e.what();
    }
    EXPECT_EQ(snapshot(), before);
  }
}

// What a stopped run leaves under the scratch names is replaced, never
// written through: a temporary file made read-only, a link to an author's
// file under a temporary name, an older file's second name.
TEST_F(FileSetOnDisk, LeftoversUnderTheScratchNamesAreReplaced) {
  disk_.write(path("a.dat.tmp"), pattern(200000, 't'));
  disk_.write(path("a.dat.old.tmp"), "a second name left behind");
  disk_.write(path("b.dat.tmp"), "read-only");
  fs::permissions(dir_ / "b.dat.tmp", fs::perms::owner_read);
  disk_.write(path("author.txt"), "the author's own");
  fs::create_symlink(dir_ / "author.txt", dir_ / "c.dat.tmp");
  disk_.write_set(set());
  EXPECT_EQ(snapshot(), (std::map<std::string, Entry>{{"a.dat", "new a.d"},
                                                      {"author.txt", "the author's own"},
                                                      {"b.dat", "new b"},
                                                      {"c.dat", pattern(3 << 20, 'c')},
                                                      {"keep.txt", "not in the set"}}));
}

// The program killed while the first, the second or the last file is being
// written: every file keeps its older bytes, and the next write of the set,
// over whatever the killed one left, gives the new set and nothing beside.
TEST_F(FileSetOnDisk, AProgramKilledInTheMiddleOfTheSetLeavesTheOlderSet) {
  for (std::size_t stopped_in = 0; stopped_in < 3; ++stopped_in) {
    SCOPED_TRACE("killed while file " + std::to_string(stopped_in) + " is written");
    const std::map<std::string, Entry> before = snapshot();
    std::vector<PendingFile> s = set();
    s[stopped_in].pieces = [](const PieceSink& write) {
      write(0, "a first piece");
      ::raise(SIGKILL);
    };
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      try {
        disk_.write_set(s);
      } catch (...) {
      }
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    for (const char* name : {"a.dat", "b.dat", "c.dat", "keep.txt"}) {
      const auto it = before.find(name);
      if (it == before.end())
        EXPECT_FALSE(fs::exists(dir_ / name)) << name;
      else
        EXPECT_EQ(Entry(disk_.read(path(name))), it->second) << name;
    }
    disk_.write_set(set());
    EXPECT_EQ(snapshot(), (std::map<std::string, Entry>{{"a.dat", "new a.d"},
                                                        {"b.dat", "new b"},
                                                        {"c.dat", pattern(3 << 20, 'c')},
                                                        {"keep.txt", "not in the set"}}));
    // The older set again, for the next round.
    disk_.write(path("a.dat"), pattern(100000, 'a'));
    disk_.remove(path("b.dat"));
    disk_.write(path("c.dat"), "old c");
  }
}

}  // namespace file_set

}  // namespace
}  // namespace sb

namespace sb {
namespace {

// A failure on disk carries its kind, and its English words are the C
// library's own, so that English output is what the system says; another
// language words the common kinds through the catalogue, and keeps the
// system's text for any other fault.
TEST(FileErrorKinds, TheCommonFaultsAreKnownByKindAndWordedByTheCatalogue) {
  const fs::path dir = fs::temp_directory_path() / ("sb_fault_kinds_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "folder");
  DiskFileSystem disk;
  const std::string missing = (dir / "missing.txt").string();
  const std::string folder = (dir / "folder").string();
  const std::string under_a_file = (dir / "file.txt" / "x").string();
  disk.write((dir / "file.txt").string(), "x");
  const struct {
    std::function<void()> call;
    FileFault fault;
    int errno_value;
  } cases[] = {
      {[&] { disk.read(missing); }, FileFault::kNotFound, ENOENT},
      {[&] { disk.read(folder); }, FileFault::kIsDirectory, EISDIR},
      {[&] { disk.write(under_a_file, "x"); }, FileFault::kNotDirectory, ENOTDIR},
      {[&] { disk.remove(missing); }, FileFault::kNotFound, ENOENT},
  };
  const Language pseudo = *Language::named("pseudo");
  for (const auto& c : cases) {
    try {
      c.call();
      ADD_FAILURE() << "no FileError for " << std::strerror(c.errno_value);
    } catch (const FileError& e) {
      EXPECT_EQ(e.fault(), c.fault) << e.what();
      EXPECT_EQ(e.reason(), std::strerror(c.errno_value));
      EXPECT_EQ(english().say(e.reason_text()), e.reason());
      EXPECT_EQ(english().say(e.text()), e.what());
      EXPECT_EQ(pseudo.say(e.reason_text()), pseudo_text(e.reason()));
    }
  }
  fs::remove_all(dir);

  // A fault of no common kind is said in the system's words in every language.
  const FileError other("a.txt", "read", errno_code(EBUSY));
  EXPECT_EQ(other.fault(), FileFault::kOther);
  EXPECT_EQ(pseudo.say(other.reason_text()), std::strerror(EBUSY));
  // So is an operation that has no sentence of its own.
  const FileError odd("a.txt", "lock", errno_code(ENOENT));
  EXPECT_EQ(pseudo.say(odd.text()), odd.what());
}

}  // namespace
}  // namespace sb
