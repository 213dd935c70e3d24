/*
 * Checks the line-by-line writer and reader and the fixed-column text helpers against real files.
 * Input is written, and output read back, as raw bytes through plain stdio, so that line endings
 * are compared exactly and the reader is not tested with the writer. Files live in a TestDir
 * declared at the start of each test that needs one, before the streams in it, so that the streams
 * are destroyed and closed before the directory is removed.
 */
#include "common/text_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "common/expect_run_ends.h"
#include "common/test_dir.h"

namespace {

// Binary mode keeps every CR and LF as given; an existing file at the path is replaced.
void write_bytes(const std::string& path, const std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

std::string read_bytes(const std::string& path) {
  std::string bytes;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  // An int, because EOF must stay distinct from the byte 0xFF.
  int c;
  while ((c = std::fgetc(file)) != EOF) bytes += static_cast<char>(c);
  std::fclose(file);
  return bytes;
}

TEST(OutputFile, LinesEndWithCrLfAndOldContentGoes) {
  const TestDir dir("text_file");
  const std::string path = dir / "out.txt";
  write_bytes(path, "an older and much longer content\n");
  OutputFile file;
  file.open(path);
  file.write_line("a");
  file.write_line("");
  file.write_line(" b ");
  file.close();
  EXPECT_EQ(read_bytes(path), "a\r\n\r\n b \r\n");
  // The same object opens the path again: opening alone empties the file, even when no line
  // follows.
  file.open(path);
  file.close();
  EXPECT_EQ(read_bytes(path), "");
}

TEST(InputFile, ReadsBothLineEndings) {
  struct Case {
    const char* bytes;
    std::vector<std::string> lines;
  };
  // A final newline ends the last line and starts no further one, so "a\nb\n" is two lines, while
  // "\n" is one empty line. Only the CR directly before the LF goes; tabs and blanks stay.
  const Case cases[] = {
      {"a\r\nb\nc", {"a", "b", "c"}},
      {"a\nb\n", {"a", "b"}},
      {"x\r\n\r\n\n", {"x", "", ""}},
      {"", {}},
      {"\n", {""}},
      {"tab\there \r\n", {"tab\there "}},
  };
  const TestDir dir("text_file");
  for (const Case& c : cases) {
    const std::string path = dir / "in.txt";
    write_bytes(path, c.bytes);
    InputFile file;
    ASSERT_TRUE(file.open(path));
    std::vector<std::string> lines;
    std::string line;
    while (file.read_line(line)) lines.push_back(line);
    EXPECT_EQ(lines, c.lines) << c.bytes;
    // The read that returned false at the end must not have been counted.
    EXPECT_EQ(file.line_number(), static_cast<int>(c.lines.size()));
  }
}

TEST(InputFile, StepBackRereadsTheLineLastRead) {
  const TestDir dir("text_file");
  const std::string path = dir / "back.txt";
  write_bytes(path, "one\r\ntwo\nthree");
  InputFile file;
  ASSERT_TRUE(file.open(path));
  std::string line;
  file.step_back();  // nothing read yet: stays at the start
  ASSERT_TRUE(file.read_line(line));
  EXPECT_EQ(line, "one");
  ASSERT_TRUE(file.read_line(line));
  file.step_back();
  file.step_back();  // one line only
  // Two reads gave 2 and the first step back 1; the second finds the position already at the start
  // of the last line and changes nothing.
  EXPECT_EQ(file.line_number(), 1);
  ASSERT_TRUE(file.read_line(line));
  EXPECT_EQ(line, "two");
  EXPECT_EQ(file.line_number(), 2);
  ASSERT_TRUE(file.read_line(line));
  EXPECT_EQ(line, "three");
  EXPECT_FALSE(file.read_line(line));
  // The failed read leaves the start of the last line in place, so the step back still reaches
  // "three", which has no newline of its own.
  file.step_back();
  ASSERT_TRUE(file.read_line(line));
  EXPECT_EQ(line, "three");
}

// The file is read a block of 1 MiB at a time: lines that cross a block's end, a line longer
// than a block, CR LF split across blocks and a step back over a block's start read as in one
// piece.
TEST(InputFile, LinesAcrossBlocksReadWhole) {
  const TestDir dir("text_file");
  const std::string path = dir / "blocks.txt";
  std::vector<std::string> lines;
  std::string bytes;
  // Lengths vary with k, so that block ends fall at different places within the lines.
  for (int k = 0; bytes.size() < (3u << 20); ++k) {
    std::string line = std::to_string(k) + std::string(static_cast<std::size_t>(k % 997), 'x');
    // At 1048653 bytes this line cannot fit in one block, so the reader must extend its buffer
    // while keeping the line's start.
    if (k == 1500) line = std::string((1u << 20) + 77u, 'L');
    lines.push_back(line);
    bytes += line + (k % 3 == 0 ? "\r\n" : "\n");
  }
  write_bytes(path, bytes);
  InputFile file;
  ASSERT_TRUE(file.open(path));
  std::string line;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    ASSERT_TRUE(file.read_line(line)) << k;
    ASSERT_EQ(line, lines[k]) << k;
    ASSERT_EQ(file.line_number(), static_cast<int>(k) + 1);
    if (k % 101 == 0) {
      file.step_back();
      ASSERT_TRUE(file.read_line(line)) << k;
      ASSERT_EQ(line, lines[k]) << k;
    }
  }
  EXPECT_FALSE(file.read_line(line));
  file.step_back();
  ASSERT_TRUE(file.read_line(line));
  EXPECT_EQ(line, lines.back());
}

TEST(TextFile, MissingFileEndsTheRun) {
  const TestDir dir("text_file");
  InputFile file;
  EXPECT_FALSE(file.open(dir / "does_not_exist.txt"));
  EXPECT_RUN_ENDS(file.open_or_fail(dir / "does_not_exist.txt"), "does_not_exist.txt");
  OutputFile out;
  // Opening for writing creates a file but not its parent directory, so this fails.
  EXPECT_RUN_ENDS(out.open(dir / "no_such_dir/x.txt"), "no_such_dir/x.txt");
}

TEST(TextFile, AFileThatIsNotRegularIsRefusedWithoutWaiting) {
  // A FIFO without a writer would block an ordinary open for ever.
  const TestDir dir("text_file");
  const std::string fifo = dir / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string directory = testing::TempDir();
  const struct {
    std::string path, reason;
  } rows[] = {{fifo, "it is not a regular file"},
              {directory, "it is a directory, not a regular file"},
              {"/dev/null", "it is not a regular file"}};
  for (const auto& row : rows) {
    InputFile file;
    EXPECT_FALSE(file.open(row.path)) << row.path;
    EXPECT_EQ(file.open_error(), row.reason);
    EXPECT_RUN_ENDS(file.open_or_fail(row.path, "the series file"),
                    "^cannot open the series file " + row.path + ": " + row.reason + "$");
  }
  OutputFile out;
  EXPECT_RUN_ENDS(out.open(fifo),
                  "^cannot open " + fifo + " for writing: it is a FIFO, not a regular file$");
}

TEST(TextField, FixedColumnsFilledWithBlanks) {
  const std::string line = "Daily       1 1 0 0 0";
  EXPECT_EQ(text_field(line, 1, 12), "Daily       ");
  // The line has 21 characters, so 9 remain from column 13 and 3 blanks fill the field.
  EXPECT_EQ(text_field(line, 13, 12), "1 1 0 0 0   ");
  // Column 30 lies past the end of the line, which gives a blank field rather than an error.
  EXPECT_EQ(text_field(line, 30, 3), "   ");
  EXPECT_EQ(text_field("", 1, 2), "  ");
  EXPECT_EQ(trim_trailing_blanks("  a b  "), "  a b");
  EXPECT_EQ(trim_trailing_blanks("   "), "");
  EXPECT_EQ(pad_to("abc", 5), "abc  ");
  EXPECT_EQ(pad_to("abcdef", 2), "ab");
}

}  // namespace
