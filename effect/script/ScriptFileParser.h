#pragma once

#include <functional>
#include <string>
#include <vector>

namespace Effect {

// The line rules of script headers, shared by the effect and the movement readers: only lines that begin with
// two hyphens are directives, every line from one that begins "--[[" through the one that holds the next "]]"
// is skipped (shader blocks and block comments), fields are separated by commas and trimmed of blanks.
class ScriptFileParser {
 public:
  // Calls back with every header line of a section (line ends: CR LF, CR, LF), in order.
  static void forEachHeaderLine(const std::string& text, const std::function<void(const std::string& line)>& visit);

  // A line that begins with the directive word: its key and the text after its colon. The plain form
  // "--name:rest" gives the key "name"; with variableForm, "<word>@name:rest" gives "@local name". False when
  // the line does not begin with the word or has no colon.
  static bool readDirective(const std::string& line, const std::string& word, bool variableForm, std::string& key,
                            std::string& rest);
  // The text after the first colon, as it stands; false without a colon.
  static bool afterColon(const std::string& line, std::string& rest);

  // Leading and trailing blanks (spaces and tabs) removed.
  static std::string trim(const std::string& text);
  // Comma-separated fields, each trimmed; an empty text gives one empty field.
  static std::vector<std::string> splitFields(const std::string& text);
};

}  // namespace Effect
