/*
 * Checks how System::Exception builds exception texts and log lines. A thrown text is the message,
 * an optional [Note] block and a [Place] block naming the function with (). Each creation also
 * writes an ERROR record with the tag Exception that puts the same parts on one line as message in
 * place [note]. Other tests cover the HRESULT and errno mapping, the 1023-character limit, and
 * guardedCall, which turns processor faults inside a callable into C++ exceptions while ordinary
 * exceptions and return values pass through.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "support/LogCapture.h"
#include "system/Exception.h"
#include "system/StructuredException.h"

namespace Ex = System::Exception;

TEST(Exception, MessageFormsWithAndWithoutNote) {
  kvtest::LogCapture log;
  // A null note drops the whole [Note] block, and the log line loses its bracketed part.
  EXPECT_STREQ(Ex::fromMessage("A::b", "bad thing.", nullptr).what(), "bad thing.\n\n[Place]\nA::b()");
  EXPECT_TRUE(log.contains("ERROR", "Exception", "bad thing. in A::b()"));
  EXPECT_STREQ(Ex::fromMessage("A::b", "bad thing.", "x.txt").what(),
               "bad thing.\n\n[Note]\nx.txt\n\n[Place]\nA::b()");
  EXPECT_TRUE(log.contains("ERROR", "Exception", "bad thing. in A::b() [x.txt]"));
}

TEST(Exception, HResultAndLastError) {
  kvtest::LogCapture log;
  // fromLastError reads errno; ENOENT is expected to come out as HRESULT 0x80070002 with the
  // system's file-not-found text.
  errno = ENOENT;
  auto e = Ex::fromLastError("CreateFileW", "System::File::open");
  EXPECT_STREQ(e.what(),
               "CreateFileW() failed.\n\n[Note]\nHRESULT: 0x80070002\nThe system cannot find the file specified.\n\n"
               "[Place]\nSystem::File::open()");
  EXPECT_TRUE(log.contains("ERROR", "Exception",
                           "CreateFileW() failed in System::File::open() [The system cannot find the file specified.] "
                           "(HRESULT: 0x80070002)"));
  // The negative int is the signed form of 0x80004005; the note prints it as unsigned hex.
  EXPECT_NE(std::string(Ex::fromHResult("x", "y", -2147467259).what()).find("HRESULT: 0x80004005"),
            std::string::npos);
  // Zero stays zero, a small code such as 30 (0x1E) gets 0x8007 in its top half, giving
  // 0x8007001E, and a value with the high bit already set comes back unchanged.
  EXPECT_EQ(Ex::hresultFromWin32(0), 0);
  EXPECT_EQ(Ex::hresultFromWin32(30), static_cast<int32_t>(0x8007001E));
  EXPECT_EQ(Ex::hresultFromWin32(0x80004005), static_cast<int32_t>(0x80004005));
}

TEST(Exception, ErrorCodeForm) {
  // With no note given, the system text for the code becomes the message itself.
  EXPECT_STREQ(Ex::fromErrorCode("System::File::readBlock", 30).what(),
               "The system cannot read from the specified device.\n\n[Place]\nSystem::File::readBlock()");
}

TEST(Exception, TextsAreCutAt1023Characters) {
  std::string longMessage(3000, 'm');
  kvtest::LogCapture log;
  auto e = Ex::fromMessage("P", longMessage.c_str(), nullptr);
  // 3000 characters come back as 1023 in both the exception text and the last log record, so the
  // whole joined text is cut, place included.
  EXPECT_EQ(std::string(e.what()).size(), 1023u);
  ASSERT_FALSE(log.records().empty());
  EXPECT_EQ(log.records().back().text.size(), 1023u);
}

TEST(Exception, FormatNoteIsUtf8) {
  kvtest::LogCapture log;
  // The wide note is formatted with %s and then stored as UTF-8 in both the exception and the log.
  auto e = Ex::fromFormat("System::File::open", "failed to open file.", L"%s", L"a\u0100日.txt");
  EXPECT_STREQ(e.what(), "failed to open file.\n\n[Note]\naĀ日.txt\n\n[Place]\nSystem::File::open()");
  EXPECT_TRUE(log.contains("ERROR", "Exception", "failed to open file. in System::File::open() [aĀ日.txt]"));
}

namespace {
// volatile stops the compiler from treating the divisor as a known constant and folding or
// removing the division.
volatile int zero = 0;
// Faults on purpose, so that the processor raises them: the sanitizers must not stop the program first.
__attribute__((no_sanitize("address", "undefined"))) int divideBy(int d) { return 10 / d; }
__attribute__((no_sanitize("address", "undefined"))) int readNull() {
  volatile int* p = nullptr;
  return *p;
}
}  // namespace

TEST(StructuredException, GuardedFaultsBecomeExceptions) {
  kvtest::LogCapture log;
  try {
    // Reading address zero raises an access violation inside the guard; the text starts with the
    // callable's name, the code, the faulting address, and then the module that holds it.
    Ex::guardedCall("table.func_read", "Test::read", [] { return readNull(); });
    FAIL() << "no exception";
  } catch (const std::exception& e) {
    std::string text = e.what();
    EXPECT_EQ(text.rfind("table.func_read() structured exception\n\n[Note]\nCode: 0xC0000005\nAddress 0x", 0), 0u);
    EXPECT_NE(text.find("Module: kv_system_tests"), std::string::npos) << text;
    EXPECT_NE(text.find("[Place]\nTest::read()"), std::string::npos);
  }
  // A division by zero is reported as std::runtime_error as well.
  EXPECT_THROW(Ex::guardedCall("div", "Test::div", [] { return divideBy(zero); }), std::runtime_error);
  // The thread can still guard after a fault, and results pass through.
  EXPECT_EQ(Ex::guardedCall("ok", "Test::ok", [] { return 5; }), 5);
}

TEST(StructuredException, UnknownModuleAndOrdinaryExceptionsPassThrough) {
  // Built by hand to show that a module named unknown is printed as given.
  Ex::StructuredExceptionInfo info;
  info.code = Ex::kAccessViolation;
  info.address = reinterpret_cast<void*>(0x10);
  std::strcpy(info.module, "unknown");
  EXPECT_NE(std::string(Ex::fromStructuredException("f", "p", info).what()).find("Module: unknown"), std::string::npos);
  // A C++ exception thrown inside the guard keeps its own type.
  EXPECT_THROW(Ex::guardedCall("f", "p", []() -> int { throw std::logic_error("x"); }), std::logic_error);
}

TEST(StructuredExceptionDeathTest, FaultsOutsideGuardsAreNotSwallowed) {
  // The first guarded call installs the fault handlers; a later fault outside any guard must still
  // end the process.
  Ex::guardedCall("ok", "Test::ok", [] {});  // the handlers are installed now
  EXPECT_DEATH(readNull(), "");
}
