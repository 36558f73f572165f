// ReplacingFile as both systems must do it (on Windows under Wine too): the bytes exactly as
// given, an older file replaced whole, names in UTF-8, and a missing folder told as such. The
// POSIX-only cases (links, permissions, pipes, signals) are in replacing_file_test.cpp.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "comm/failure_cause.h"
#include "model/replacing_file.h"

namespace orvu {
namespace {

namespace fs = std::filesystem;

fs::path Utf8Path(const std::string& text) { return fs::path(std::u8string(text.begin(), text.end())); }

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class Folder {
 public:
  Folder() {
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
      path_ = fs::temp_directory_path() / ("orvu-names-" + std::to_string(random()));
      if (fs::create_directory(path_)) return;
    }
    throw std::runtime_error("no temporary folder");
  }
  ~Folder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  // path + "/" + name, as the programs name files: UTF-8 text.
  std::string File(const std::string& name) const {
    const std::u8string folder = path_.u8string();
    return std::string(folder.begin(), folder.end()) + "/" + name;
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path_)) {
      const std::u8string name = entry.path().filename().u8string();
      names.emplace_back(name.begin(), name.end());
    }
    return names;
  }

 private:
  fs::path path_;
};

TEST(ReplacingFileNames, BytesAsGivenAnOlderFileReplacedWholeUnderAPolishName) {
  Folder folder;
  const std::string name = "raport Łódź źdźbło.txt";
  const std::string path = folder.File(name);
  WriteFileReplacing(path, std::string(100, 'o') + "\r\n");
  // Line ends as given: neither CR LF made of LF nor LF of CR LF, and the older, longer
  // file leaves nothing behind.
  const std::string bytes = "Kontroler: K46_00125\r\nLF\n\x1A\xB9\xEA\r\n";
  WriteFileReplacing(path, bytes);
  EXPECT_EQ(ReadAll(path), bytes);
  EXPECT_EQ(folder.Names(), std::vector<std::string>{name});
  EXPECT_TRUE(fs::exists(Utf8Path(path)));
}

TEST(ReplacingFileNames, AMissingFolderAndAFolderForAFileAreRefusedAndNothingIsLeft) {
  Folder folder;
  struct Case {
    std::string path;
    FailureCause cause;
  };
  const Case cases[] = {
      {folder.File("brak/raport.txt"), FailureCause::kFolderMissing},
      {folder.File("raporty/"), FailureCause::kOther},  // EISDIR
  };
  for (const Case& c : cases) {
    try {
      WriteFileReplacing(c.path, "x");
      ADD_FAILURE() << "written: " << c.path;
    } catch (const std::system_error& e) {
      EXPECT_EQ(FileFailureCause(e.code().value()), c.cause) << c.path << ": " << e.what();
      EXPECT_NE(std::string(e.what()).find(c.path), std::string::npos) << e.what();
    }
  }
  EXPECT_TRUE(folder.Names().empty());
}

TEST(ReplacingFileNames, OpenThenCommitWritesOnlyAtTheCommit) {
  Folder folder;
  const std::string path = folder.File("kopia gęś.json");
  WriteFileReplacing(path, "older");
  ReplacingFile file;
  file.Open(path);
  EXPECT_EQ(ReadAll(path), "older");  // untouched until the bytes are ready
  EXPECT_EQ(folder.Names().size(), 1u);  // no temporary file between Open and Commit
  file.Commit("newer");
  EXPECT_EQ(ReadAll(path), "newer");
  EXPECT_EQ(folder.Names().size(), 1u);
}

}  // namespace
}  // namespace orvu
