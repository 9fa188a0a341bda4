#pragma once
// Where the program's log goes when it runs as a program (not in tests): every line to its log
// file under the data root, and to the terminal only what a person running it follows there: the
// screen in front and the messages over it ("screen: ", "overlay: "), the sign-in ("login: "),
// and warnings. The terminal stays readable on every tap; the file keeps the rest (topics, replies,
// the screens' own debug words).
#include <optional>
#include <string>

namespace ProgramLog {

// <data root>/Library/Logs/<program name>.log
std::string path();
// Whether a line goes to the terminal as well.
bool forTerminal(const std::string& message);
// Starts it; a file that cannot be opened leaves every line on the terminal, and says why (the
// reason is returned too). A file grown past a few megabytes is kept as "<path>.1" and begun anew.
std::optional<std::string> start();

}  // namespace ProgramLog
