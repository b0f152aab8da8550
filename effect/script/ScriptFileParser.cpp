/*
 * Splits a section's text into lines, skips every block from a line starting "--[[" through the
 * line holding the next "]]", and passes each remaining line that starts with two hyphens to a
 * callback. readDirective, afterColon, trim and splitFields then cut such a line into a key, the
 * text after its colon, and trimmed comma-separated fields.
 */
#include "effect/script/ScriptFileParser.h"

namespace Effect {

void ScriptFileParser::forEachHeaderLine(const std::string& text,
                                         const std::function<void(const std::string& line)>& visit) {
  size_t pos = 0;
  bool inBlock = false;
  std::string line;
  while (pos < text.size()) {
    const size_t end = text.find_first_of("\r\n", pos);
    line.assign(text, pos, end == std::string::npos ? std::string::npos : end - pos);
    // A CR directly followed by LF counts as one line end; a lone CR or LF counts as one too. So
    // "a\r\nb" yields "a" then "b" with no empty line between, while "a\n\rb" yields "a", an empty
    // line, then "b".
    pos = end == std::string::npos ? text.size()
                                   : end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    if (inBlock) {
      if (line.find("]]") != std::string::npos) inBlock = false;
      continue;
    }
    if (line.compare(0, 4, "--[[") == 0) {
      // The search for "]]" starts after the four opening characters, so "--[[x]]" skips only its
      // own line and does not open a block.
      inBlock = line.find("]]", 4) == std::string::npos;
      continue;
    }
    if (line.compare(0, 2, "--") == 0) visit(line);
  }
}

bool ScriptFileParser::readDirective(const std::string& line, const std::string& word, bool variableForm,
                                     std::string& key, std::string& rest) {
  if (line.compare(0, word.size(), word) != 0) return false;
  // In the variable form, a missing colon returns false instead of falling back to the plain form.
  // With word "--w", the line "--w@ n :5" gives key "@local n" and rest "5".
  if (variableForm && line.size() > word.size() && line[word.size()] == '@') {
    const size_t colon = line.find(':', word.size() + 1);
    if (colon == std::string::npos) return false;
    key = "@local " + trim(line.substr(word.size() + 1, colon - word.size() - 1));
    rest = line.substr(colon + 1);
    return true;
  }
  // The plain form takes its key from index 2, just after the hyphens, and ignores the word's
  // length. So "--track0:Size,0,100" gives key "track0" and rest "Size,0,100".
  const size_t colon = line.find(':', 2);
  if (colon == std::string::npos) return false;
  key = trim(line.substr(2, colon - 2));
  rest = line.substr(colon + 1);
  return true;
}

bool ScriptFileParser::afterColon(const std::string& line, std::string& rest) {
  const size_t colon = line.find(':');
  if (colon == std::string::npos) return false;
  rest = line.substr(colon + 1);
  return true;
}

std::string ScriptFileParser::trim(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  const size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

std::vector<std::string> ScriptFileParser::splitFields(const std::string& text) {
  std::vector<std::string> fields;
  size_t start = 0;
  while (true) {
    const size_t comma = text.find(',', start);
    // The last field runs to the end of the text. So "a,,b" gives three fields with an empty
    // middle one, and "a," gives "a" and "".
    fields.push_back(trim(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return fields;
}

}  // namespace Effect
