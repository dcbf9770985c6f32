// What the command-line tool needs from the system: its arguments, the two output
// streams (Windows-1251 texts written as the terminal or the file expects them),
// the current folder, a clock and the interrupt key.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

namespace console {

enum Stream { Out, Err };

// The arguments after the program name, in Windows-1251; false when one has no
// Windows-1251 form (its position in *bad).
bool Arguments(int argc, char** argv, std::vector<std::string>* out, size_t* bad);

// Buffered; a write to Err first flushes Out so that the two keep their order.
void Write(Stream stream, const char* text, size_t length);
void Write(Stream stream, const std::string& text);
void Flush();
bool IsTerminal(Stream stream);
// Columns of the terminal behind Err, 80 when unknown.
int TerminalWidth();

bool CurrentFolder(std::string* out);
uint64_t Milliseconds();
// True once the user has pressed the interrupt key (after WatchInterrupt).
void WatchInterrupt();
bool Interrupted();

}  // namespace console
