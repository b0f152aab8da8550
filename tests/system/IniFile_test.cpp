/*
 * Tests System::IniFile, a store of named sections that hold ordered key and value pairs read from
 * and written to INI text. loadFile parses lines as they are, logs illegal lines and duplicate
 * keys with file and line, and can merge a second file that only fills in missing keys. SectionRef
 * and the value type give typed conversions whose errors name the file, line, section and key.
 * save writes CRLF lines in creation order, keeps line breaks out of values, and on failure leaves
 * the previous file in place with no temporary file left behind.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/LogCapture.h"
#include "support/TestEnv.h"
#include "system/IniFile.h"
#include "system/Text.h"

using System::IniFile;

namespace {

std::string errorText(const std::function<void()>& call) {
  try {
    call();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(nothing thrown)";
}

std::wstring wide(const std::string& text) { return System::utf8ToWide(text); }

// A store read from a file that the test writes.
struct LoadedStore {
  kvtest::TempDir dir;
  std::string path;
  IniFile store;
  // dir is declared first, so it already exists when path is built from it.
  explicit LoadedStore(const std::string& text) : path(dir.file("test.ini")) {
    kvtest::writeFile(path, text);
    store.loadFile(wide(path));
  }
};

}  // namespace

TEST(IniFile, ReadsLinesWithoutTrimmingAndWarnsAboutIllegalOnes) {
  kvtest::LogCapture log;
  LoadedStore s(
      "orphan=1\r\n"            // 1: before any header
      "; comment\r\n"           // 2
      "[Sec]\r\n"               // 3
      "key = value\r\n"         // 4
      "a=b=c\r\n"               // 5
      "=x\r\n"                  // 6
      " ;not a comment=1\r\n"   // 7
      "no equals sign\r\n"      // 8
      "\r\n"                    // 9
      "[]\r\n"                  // 10
      "lost=1\r\n"              // 11
      "[Sec]\r\n"               // 12
      "a=second\r\n"            // 13
      "more=1\r\r\n"            // 14: every trailing CR goes
      "[x [y] z]\n"             // 15
      "k=v");                   // 16: no final line end
  // Keys and values keep their spaces and only the first = splits a line, so "key " with its
  // trailing space is the key here.
  IniFile::SectionRef sec = s.store.getSection("Sec");
  EXPECT_EQ(sec.findValue("key ").text, " value");
  EXPECT_EQ(sec.findValue("a").text, "b=c");
  EXPECT_EQ(sec.findValue("a").line, 5);
  // An empty key is stored like any other.
  EXPECT_EQ(sec.findValue("").text, "x");
  // A line starting with a space is no comment, so everything before = is its key.
  EXPECT_EQ(sec.findValue(" ;not a comment").text, "1");
  EXPECT_EQ(sec.findValue("more").text, "1");
  // The header is everything between the first [ and the last ], inner brackets included.
  EXPECT_EQ(s.store.getSection("x [y] z").findValue("k").text, "v");
  // [] opens a section with an empty name, yet lost=1 beneath it is logged as illegal and not
  // stored.
  EXPECT_TRUE(s.store.hasSection(""));
  EXPECT_TRUE(s.store.getSection("").keys().empty());

  std::string file = "file=" + s.path;
  for (int line : {1, 8, 11})
    EXPECT_TRUE(log.contains("WARN", "System::IniFile::loadFile", "ini file line illegal format. " + file + "(line " + std::to_string(line) + ")"))
        << line;
  EXPECT_TRUE(log.contains("WARN", "System::IniFile::loadFile",
                           "ini file parameter duplicate key? " + file + "(line 13) section=Sec key=a"));
  // The count of 3 is Sec, the empty section and x [y] z; the second [Sec] header reopens Sec
  // rather than adding a section.
  EXPECT_TRUE(log.contains("VERBOSE", "System::IniFile::loadFile", "load ini file : " + s.path + " (section=3)"));
}

TEST(IniFile, ByteOrderMarkMakesTheFirstHeaderUnrecognised) {
  kvtest::LogCapture log;
  LoadedStore s("\xEF\xBB\xBF[Sec]\nk=1\n[Next]\nj=2\n");
  EXPECT_FALSE(s.store.hasSection("Sec"));
  EXPECT_EQ(s.store.getSection("Next").findValue("j").text, "2");
  EXPECT_TRUE(log.contains("WARN", "System::IniFile::loadFile", "ini file line illegal format. file=" + s.path + "(line 2)"));
}

TEST(IniFile, TypedAccessorsAndTheirErrors) {
  LoadedStore s("[Layout]\nn= 42abc\nempty=\nbad=abc\nbig=99999999999\nf=1.5e1x\nrgb=  ff8000  \nrgba=ff800080\nshort=ff80\nj=日本\n");
  IniFile::SectionRef layout = s.store.getSection("Layout");
  // toInt skips leading spaces, reads the leading digits and ignores the rest, so " 42abc" gives
  // 42.
  EXPECT_EQ(layout.getValue("n").toInt(), 42);
  // With a default, an empty value gives the default, while text that does not start with a number
  // still throws, as shown below.
  EXPECT_EQ(layout.getValue("empty").toInt(7), 7);
  EXPECT_EQ(layout.getValue("n").toInt(7), 42);
  // 1.5e1x reads as 15 in the same way.
  EXPECT_FLOAT_EQ(layout.getValue("f").toFloat(), 15.0f);
  EXPECT_EQ(layout.getValue("j").toString(), L"日本");
  EXPECT_EQ(layout.getValue("empty").toString(L"def"), L"def");
  // Six hex digits, with surrounding spaces allowed, give channels over 255 with alpha 1: 80 hex
  // is 128, about 0.50196; eight digits take alpha from the last pair.
  auto rgb = layout.getValue("rgb").toRGBA();
  EXPECT_FLOAT_EQ(rgb[0], 1.0f);
  EXPECT_NEAR(rgb[1], 0.50196f, 1e-5);
  EXPECT_FLOAT_EQ(rgb[2], 0.0f);
  EXPECT_FLOAT_EQ(rgb[3], 1.0f);
  EXPECT_NEAR(layout.getValue("rgba").toRGBA()[3], 128 / 255.0f, 1e-6);

  auto note = [&](const char* key, int line) {
    return "\n\n[Note]\nfile=" + s.path + "(line " + std::to_string(line) + ") section=Layout key=" + key + "\n\n[Place]\n";
  };
  // Empty or overflowing values without a default add "or undefined" to the message, while a bad
  // value with a default leaves those words out.
  EXPECT_EQ(errorText([&] { layout.getValue("empty").toInt(); }),
            "ini file parameter invalid format(int) or undefined." + note("empty", 3) + "System::IniFile::VALUE::toInt()");
  EXPECT_EQ(errorText([&] { layout.getValue("bad").toInt(1); }),
            "ini file parameter invalid format(int)." + note("bad", 4) + "System::IniFile::VALUE::toInt()");
  EXPECT_EQ(errorText([&] { layout.getValue("big").toInt(); }),
            "ini file parameter invalid format(int) or undefined." + note("big", 5) + "System::IniFile::VALUE::toInt()");
  EXPECT_EQ(errorText([&] { layout.getValue("bad").toFloat(); }),
            "ini file parameter invalid format(float) or undefined." + note("bad", 4) + "System::IniFile::VALUE::toFloat()");
  EXPECT_EQ(errorText([&] { layout.getValue("empty").toString(); }),
            "ini file parameter invalid format(UTF8) or undefined." + note("empty", 3) + "System::IniFile::VALUE::toString()");
  EXPECT_EQ(errorText([&] { layout.getValue("short").toRGBA(); }),
            "ini file parameter invalid format(RGB) or undefined." + note("short", 9) + "System::IniFile::VALUE::toRGBA()");
  // A missing key throws from getValue with no file or line in the note, and the key is printed as
  // text, so %s%n is never used as a format.
  EXPECT_EQ(errorText([&] { layout.getValue("%s%n"); }),
            "ini file parameter undefined.\n\n[Note]\n section=Layout key=%s%n\n\n[Place]\nSystem::IniFile::SectionRef::getValue()");
  // Items split from a value name the value they came from.
  EXPECT_EQ(errorText([&] { layout.getValue("rgb").split(",")[0].toInt(); }),
            "ini file parameter invalid format(int) or undefined." + note("rgb", 7) + "System::IniFile::VALUE::toInt()");
}

TEST(IniFile, SplitSectionsByIndexAndTheCreatingRead) {
  IniFile store;
  // getValue with a section and a key creates both when missing and returns a writable value.
  store.getValue("Input.3", "x").text = "1,,2,";
  // getSection(name, 3) addresses the section Input.3; split keeps empty items, including the
  // trailing one, which gives four.
  auto items = store.getSection("Input", 3).getValue("x").split(",");
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0].text, "1");
  EXPECT_EQ(items[1].text, "");
  EXPECT_EQ(items[3].text, "");
  EXPECT_EQ(items[2].parent, &store.getSection("Input.3").getValue("x"));
  EXPECT_EQ(store.getValue("New", "k").text, "");  // created, empty
  EXPECT_TRUE(store.hasSection("New"));
  // A missing section yields a SectionRef whose findValue returns a value with a null store.
  EXPECT_EQ(store.getSection("Missing").findValue("k").store, nullptr);
}

TEST(IniFile, SavedFilesReadBackInOrderWithCrLf) {
  kvtest::TempDir dir;
  std::string path = dir.file("round.ini");
  {
    IniFile store;
    store.loadFile(wide(path));  // missing: empty, but the path is remembered
    EXPECT_EQ(store.getPath(), wide(path));
    store.getValue("Zeta", "b").text = "2";
    store.getValue("Zeta", "a").text = "x=y";
    store.getValue("Alpha", "日本").text = " spaced ";
    store.createSection("Empty");
    // With saveOnDestroy set, leaving the scope writes the file to the remembered path.
    store.saveOnDestroy = true;
  }
  // Sections and keys keep their creation order, not sorted order, and an empty section is still
  // written as a header.
  EXPECT_EQ(kvtest::readFile(path), "[Zeta]\r\nb=2\r\na=x=y\r\n[Alpha]\r\n日本= spaced \r\n[Empty]\r\n");
  IniFile again;
  again.loadFile(wide(path));
  EXPECT_EQ(again.getSection("Alpha").findValue("日本").text, " spaced ");
  EXPECT_EQ(again.getSection("Zeta").findValue("a").text, "x=y");
  EXPECT_TRUE(again.hasSection("Empty"));

  System::File file(wide(dir.file("lines.ini")), System::File::kWrite);
  IniFile::Save::writeValue(file, "name", L"値");
  file.close();
  EXPECT_EQ(kvtest::readFile(dir.file("lines.ini")), "name=値\r\n");
}

TEST(IniFile, LineBreaksInsideAValueCannotAddKeysOrSections) {
  kvtest::TempDir dir;
  std::string path = dir.file("names.ini");
  {
    IniFile store;
    store.setPath(wide(path));
    // The value holds an LF and a CRLF that would otherwise start a new section.
    store.getValue("Scene", "name").text = "a\n[Object.0]\r\nstart=1";
    store.save();
  }
  IniFile again;
  again.loadFile(wide(path));
  EXPECT_FALSE(again.hasSection("Object.0"));
  // Each CR and each LF becomes one space, so the CRLF turns into two spaces.
  EXPECT_EQ(again.getSection("Scene").findValue("name").text, "a [Object.0]  start=1");
  EXPECT_EQ(IniFile::Save::line("file", "/tmp/x\ny.png"), "file=/tmp/x y.png\r\n");
}

TEST(IniFile, MergeOnlyFillsWhatIsMissing) {
  kvtest::TempDir dir;
  kvtest::writeFile(dir.file("user.conf"), "[Layout]\nA=1\n");
  kvtest::writeFile(dir.file("installed.conf"), "[Layout]\nA=9\nB=2\nB=3\n[Color]\nC=ffffff\n");
  kvtest::LogCapture log;
  IniFile store;
  store.loadFile(wide(dir.file("user.conf")));
  // The second argument merges: existing keys keep their values, new keys and sections are added,
  // the path stays the user file, and nothing is logged as a warning, even for the duplicate B,
  // whose first value 2 is kept.
  store.loadFile(wide(dir.file("installed.conf")), true);
  EXPECT_EQ(store.getSection("Layout").findValue("A").text, "1");
  EXPECT_EQ(store.getSection("Layout").findValue("B").text, "2");
  EXPECT_EQ(store.getSection("Color").findValue("C").text, "ffffff");
  EXPECT_EQ(store.getPath(), wide(dir.file("user.conf")));
  for (const auto& r : log.records()) EXPECT_NE(r.level, "WARN") << r.text;
}

// Values are decoded by their length: a NUL byte cuts nothing, and a value of NULs alone reads as empty.
TEST(IniFile, NulBytesInsideValues) {
  // The length 21 is passed explicitly so the NUL bytes stay in the string.
  LoadedStore s(std::string("[S]\nnul=\0\nmid=a\0b\xE6\x97\xA5\n", 21));
  IniFile::SectionRef section = s.store.getSection("S");
  EXPECT_EQ(section.getValue("nul").text, std::string(1, '\0'));
  // A value of NULs only counts as empty, so the default comes back; without a default, toString
  // throws.
  EXPECT_EQ(section.getValue("nul").toString(L"def"), L"def");
  EXPECT_THROW(section.getValue("nul").toString(), std::runtime_error);
  // toString drops the NUL while decoding, whereas utf8ToWide keeps it as a character.
  EXPECT_EQ(section.getValue("mid").toString(), L"ab日");
  EXPECT_EQ(System::utf8ToWide(section.getValue("mid").text), std::wstring(L"a\0b日", 4));
  EXPECT_EQ(System::wideToUtf8(std::wstring(L"a\0b", 3)), std::string("a\0b", 3));
  // The ANSI conversions use the code page and also keep NULs.
  EXPECT_EQ(System::ansiToWide(std::string("a\0\x93\xfa", 4)), std::wstring(L"a\0日", 3));
  EXPECT_EQ(System::wideToAnsi(std::wstring(L"\0日", 2)), std::string("\0\x93\xfa", 3));
}

TEST(IniFile, AnsiFilesAreReadInTheCodePage) {
  kvtest::TempDir dir;
  kvtest::writeFile(dir.file("legacy.exo"), "[\x93\xfa\x96\x7b]\nname=\x83\x65\x83\x4c\x83\x58\x83\x67\n");
  IniFile store;
  // The third argument reads section names and values in the ANSI code page instead of as UTF-8.
  store.loadFile(wide(dir.file("legacy.exo")), false, true);
  EXPECT_EQ(store.getSection("日本").findValue("name").toString(), L"テキスト");
}

TEST(IniFile, HostileFilesNeverCrash) {
  kvtest::TempDir dir;
  std::string garbage;
  // Bytes from a fixed formula, followed by a tail with a NUL inside a header, an empty key line
  // and an unclosed [.
  for (int i = 0; i < 20000; ++i) garbage.push_back(static_cast<char>((i * 7919) % 256));
  garbage.append("\n[\0x]\n=\n[", 10);
  kvtest::writeFile(dir.file("garbage.ini"), garbage);
  kvtest::LogCapture log;
  IniFile store;
  // Must return normally, whatever the bytes.
  store.loadFile(wide(dir.file("garbage.ini")));
  store.loadFile(dir.wpath());  // a folder reads as empty
  EXPECT_TRUE(store.sections().empty());
  store.loadFile(L"/dev/zero");  // not a regular file: never read
  ASSERT_EQ(mkfifo(dir.file("pipe.ini").c_str(), 0600), 0);
  store.loadFile(wide(dir.file("pipe.ini")));  // not even opened: opening a pipe waits for its writer
  EXPECT_TRUE(store.sections().empty());
}

TEST(IniFile, AFailedSaveKeepsThePreviousFile) {
  kvtest::TempDir dir;
  std::string path = dir.file("korvane2.ini");
  kvtest::writeFile(path, "[Old]\nk=v\n");
  IniFile store;
  store.loadFile(wide(path));
  store.getValue("Big", "k").text = std::string(64 * 1024, 'x');

  // A file-size limit makes the write fail part way (as a full disk would).
  signal(SIGXFSZ, SIG_IGN);
  struct rlimit saved {};
  getrlimit(RLIMIT_FSIZE, &saved);
  struct rlimit limit = saved;
  // 4096 bytes is below the 64 KB value, so the write stops part way through.
  limit.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  std::string text = errorText([&] { store.save(); });
  // Restored right after the save so that the checks and later tests can write freely.
  setrlimit(RLIMIT_FSIZE, &saved);

  // The error names WriteFile, and the original file below keeps its old text.
  EXPECT_EQ(text.rfind("WriteFile() failed.", 0), 0u) << text;
  EXPECT_EQ(kvtest::readFile(path), "[Old]\nk=v\n");
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) files += entry.is_regular_file();
  EXPECT_EQ(files, 1u);  // no temporary file left behind

  // The destructor's save failure is dropped.
  kvtest::LogCapture log;
  {
    IniFile unsavable;
    // The parent folders do not exist, so the save in the destructor fails; the destructor does
    // not throw, and it creates no folders.
    unsavable.setPath(dir.wpath() + L"/missing/dir/x.ini");
    unsavable.saveOnDestroy = true;
  }
  EXPECT_FALSE(std::filesystem::exists(dir.file("missing")));
}
