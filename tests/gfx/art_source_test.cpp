// The picture sources are parsed strictly: every fault is refused with its line number.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>

#include <unistd.h>

#include "art.h"

namespace {

// A source file of this test's own (ctest runs the tests in parallel processes).
std::string source_file(const std::string &text) {
  // Joins the temp directory, the running test's name and the process id, so two processes running
  // the same test never share one file.
  std::string path = ::testing::TempDir() + "art_source_" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" + std::to_string(getpid()) +
                     ".txt";
  // The temporary stream is flushed and closed at the end of this statement, so the whole text is
  // on disk before the path is handed back.
  std::ofstream(path) << text;
  return path;
}

const char *kPalette = "palette p\n. key\nK 000000\n";

TEST(ArtSource, BadPicturesAreRefusedWithTheirLine) {
  struct Case {
    const char *name, *body, *line;
  } cases[] = {
      // a header claiming 8 GB must not be allocated before its rows are checked
      {"huge width", "picture x 2000000000 1 p\nK.\n", ":5:"},
      {"huge height", "picture x 2 2000000000 p\nK.\n", ":4:"},
      {"overflowing number", "picture x 99999999999 1 p\nK\n", ":4:"},
      {"zero width", "picture x 0 1 p\n\n", ":4:"},
      {"negative height", "picture x 1 -3 p\nK\n", ":4:"},
      {"unknown palette", "picture x 1 1 q\nK\n", ":4:"},
      {"short row", "picture x 3 2 p\nK.K\nK.\n", ":6:"},
      {"colour not in palette", "picture x 2 1 p\nKZ\n", ":5:"},
      {"rows missing at the end", "picture x 2 3 p\nK.\n", ":4:"},
      {"bad palette value", "palette r\nA 12345G\n", ":5:"},
      {"stray line", "hello\n", ":4:"},
  };
  // Each case only has to fail and name the right line; the wording of the message is not checked.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::map<std::string, Image> out;
    std::string err;
    // The text goes straight to parse_art, and "art.txt" is only the name the error message uses.
    EXPECT_FALSE(parse_art(std::string(kPalette) + c.body, "art.txt", out, err));
    EXPECT_NE(err.find(c.line), std::string::npos) << err;
  }
}

TEST(ArtSource, GoodPictureReadsItsColoursAndKey) {
  std::map<std::string, Image> out;
  std::string err;
  std::string path = source_file(std::string(kPalette) + "picture x 2 2 p\nK.\n.K\n");
  // The file is removed right after the first load, so the second load of the same path must fail
  // with "cannot open".
  bool ok = load_art(path, out, err);
  std::remove(path.c_str());
  ASSERT_TRUE(ok) << err;
  EXPECT_FALSE(load_art(path, out, err));
  EXPECT_NE(err.find("cannot open"), std::string::npos) << err;
  const Image &img = out.at("x");
  EXPECT_EQ(img.w, 2);
  EXPECT_EQ(img.get(0, 0), 0x000000u);
  EXPECT_EQ(img.get(1, 0), KEY);
}

TEST(ArtSource, BadGlyphsAreRefusedWithTheirLine) {
  struct Case {
    const char *name, *text, *line;
  } cases[] = {
      {"bad header", "glyph A\n", ":1:"},
      {"too few rows", "glyph 'A'\n#####\n", ":1:"},
      {"bad row", "glyph 'A'\n#####\n#...#\n#..x#\n#...#\n#...#\n#...#\n#...#\n", ":4:"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    GlyphSet g;
    std::string err;
    EXPECT_FALSE(parse_glyphs(c.text, "glyphs.txt", g, err));
    EXPECT_NE(err.find(c.line), std::string::npos) << err;
  }
}

}  // namespace
