// Splitting the launcher's argument 2 (the setup program's parameter text) into arguments the
// way a POSIX shell splits words - and nothing more: no variables, no globbing, no command
// substitution. The words go to the setup program directly (QProcess::startDetached), never
// through a shell.
//
// Rules: blanks (space, tab, newline) separate words; '...' keeps everything literally;
// "..." keeps everything except that \" \\ \$ \` and backslash-newline are escapes; outside
// quotes a backslash keeps the next character literally (backslash-newline joins lines);
// quotes next to other characters join into one word ("a"'b'c is abc); "" and '' make an
// empty word. wordexp(3) would expand variables and patterns, and QProcess::splitCommand
// knows neither single quotes nor backslashes, hence this small splitter.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vx {

// The words of a parameter text; nullopt when a quote is not closed (the text is then not a
// valid parameter text and nothing should be started with a guess).
std::optional<std::vector<std::string>> SplitParameterText(const std::string& text);

}  // namespace vx
