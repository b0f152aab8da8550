// A stand-in for the legacy host programs in the client tests: it plays a script of reads and replies chosen by
// the test over the pipes the editor hands it, and writes what it read to a transcript, so the tests can send
// replies no well-behaved host sends (over-long strings and blocks, a death mid-message, unknown requests).
//
// Command line: <script> <read handle> <write handle> [""]  (a wrapper puts the script before the handles).
// Script lines (blank lines and lines starting with '#' are skipped):
//   expect N        read an integer; another value is recorded as "unexpected V" and ends the host (code 3)
//   int | int64     read an integer, record "int V" / "int64 V"
//   string          read a string, record "string TEXT" (UTF-8)
//   block           read a block, record "block COUNT"
//   send N | send64 N         write an integer
//   sendstring TEXT           write the rest of the line as a string ("\0" stands for a NUL)
//   sendlong N                write a string of N units 'x' (any N)
//   sendblock N               write a block of N bytes, byte i being i % 251
//   sendraw N                 write the integer N alone (a count whose data never follows)
//   sendbytes N               write N bytes without a count
//   config MS       read the owner window and the mutex handle (recorded), own the mutex, send 1, hold it for
//                   MS milliseconds, record "released" and release it
//   sleep MS | die  wait; end at once (code 0), in the middle of whatever the editor is reading
// After the last line every integer that arrives is recorded as "int V" until the editor closes the pipe.
// A read that waits longer than 10 s records "timeout" and ends the host (code 4), so no test can hang on it.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "system/ProcessMutex.h"
#include "tests/programs/ProgramSupport.h"

namespace {

int readFd = -1;
int writeFd = -1;
int transcriptFd = -1;
bool draining = false;  // after the script: wait for the editor as long as it keeps the pipe open

void record(const std::string& line) {
  const std::string text = line + "\n";
  if (::write(transcriptFd, text.data(), text.size()) < 0) _exit(5);
}

// Exactly size bytes; the pipe's end finishes the host.
void readAll(void* data, size_t size) {
  auto* bytes = static_cast<uint8_t*>(data);
  while (size > 0) {
    pollfd entry{readFd, POLLIN, 0};
    if (!draining && poll(&entry, 1, 10000) == 0) {
      record("timeout");
      _exit(4);
    }
    const ssize_t got = ::read(readFd, bytes, size);
    if (got <= 0) {
      record("eof");
      _exit(0);
    }
    bytes += got;
    size -= static_cast<size_t>(got);
  }
}

void writeAll(const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  while (size > 0) {
    const ssize_t put = ::write(writeFd, bytes, size);
    if (put <= 0) {
      record("write failed");
      _exit(6);
    }
    bytes += put;
    size -= static_cast<size_t>(put);
  }
}

uint32_t readInt() {
  uint32_t value;
  readAll(&value, sizeof(value));
  return value;
}

void writeInt(uint32_t value) { writeAll(&value, sizeof(value)); }

// ASCII texts of the scripts, with "\0" for a NUL.
std::u16string scriptText(const std::string& text) {
  std::u16string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '0') {
      out.push_back(u'\0');
      ++i;
    } else {
      out.push_back(static_cast<char16_t>(static_cast<unsigned char>(text[i])));
    }
  }
  return out;
}

void writeString(const std::u16string& text) {
  writeInt(static_cast<uint32_t>(text.size()));
  writeAll(text.data(), text.size() * sizeof(char16_t));
}

void run(const std::string& line) {
  std::istringstream words(line);
  std::string step;
  words >> step;
  long long number = 0;
  if (step == "expect") {
    words >> number;
    const uint32_t value = readInt();
    if (value != static_cast<uint32_t>(number)) {
      record("unexpected " + std::to_string(value));
      _exit(3);
    }
  } else if (step == "int") {
    record("int " + std::to_string(readInt()));
  } else if (step == "int64") {
    uint64_t value;
    readAll(&value, sizeof(value));
    record("int64 " + std::to_string(value));
  } else if (step == "string") {
    std::u16string text(readInt(), u'\0');
    readAll(text.data(), text.size() * sizeof(char16_t));
    record("string " + utf16ToUtf8(text));
  } else if (step == "block") {
    std::vector<uint8_t> bytes(readInt());
    readAll(bytes.data(), bytes.size());
    record("block " + std::to_string(bytes.size()));
  } else if (step == "send") {
    words >> number;
    writeInt(static_cast<uint32_t>(number));
  } else if (step == "send64") {
    words >> number;
    const uint64_t value = static_cast<uint64_t>(number);
    writeAll(&value, sizeof(value));
  } else if (step == "sendstring") {
    std::string rest;
    std::getline(words, rest);
    writeString(scriptText(rest.empty() ? rest : rest.substr(1)));
  } else if (step == "sendlong") {
    words >> number;
    writeString(std::u16string(static_cast<size_t>(number), u'x'));
  } else if (step == "sendblock" || step == "sendbytes") {
    words >> number;
    std::vector<uint8_t> bytes(static_cast<size_t>(number));
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i % 251);
    if (step == "sendblock") writeInt(static_cast<uint32_t>(bytes.size()));
    writeAll(bytes.data(), bytes.size());
  } else if (step == "sendraw") {
    words >> number;
    writeInt(static_cast<uint32_t>(number));
  } else if (step == "config") {
    words >> number;
    record("owner " + std::to_string(readInt()));
    const int mutex = static_cast<int>(readInt());
    record("mutex " + std::to_string(mutex));
    if (!System::ProcessMutex::lock(mutex)) {
      record("lock failed");
      _exit(7);
    }
    writeInt(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(number));
    record("released");
    System::ProcessMutex::unlock(mutex);
  } else if (step == "sleep") {
    words >> number;
    std::this_thread::sleep_for(std::chrono::milliseconds(number));
  } else if (step == "die") {
    record("died");
    _exit(0);
  } else {
    record("bad script line: " + line);
    _exit(8);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return 1;
  readFd = static_cast<int>(std::strtoll(argv[2], nullptr, 16));
  writeFd = static_cast<int>(std::strtoll(argv[3], nullptr, 16));
  const std::string script = argv[1];
  transcriptFd = open((script + ".out").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (transcriptFd < 0) return 2;
  std::ifstream lines(script);
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] == '#') continue;
    run(line);
  }
  draining = true;
  for (;;) record("int " + std::to_string(readInt()));
}
