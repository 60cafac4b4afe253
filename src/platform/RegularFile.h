#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>

#include "language/Language.h"

// The files the programs read of their own accord (ports.conf, COMPORT.DAT,
// settings and backup files, the help, the firmware) are outside input of
// another kind: a name may lead to a FIFO, a device or a folder, or to a file
// far too large. None of them may hold or swamp the program.
namespace k58 {

struct FileOpening {
  enum class Fault { None, Open, NotRegular, TooLarge, Read, Changed } fault = Fault::None;
  int error = 0;           // errno of Open and Read
  std::uint64_t size = 0;  // what the file holds, once opened
  std::uint32_t type = 0;  // its st_mode type bits, for NotRegular
  explicit operator bool() const { return fault == Fault::None; }
  // Missing, which callers with a default take as "not there".
  bool Missing() const { return fault == Fault::Open && error == ENOENT; }
};

// Opens without blocking (a FIFO never waits for a writer, a device never for
// its carrier) and keeps the descriptor only when it leads to a regular file.
// The descriptor, to be closed by the caller, or -1 with the fault.
int OpenRegularFile(const std::string& path, FileOpening& opening);

// The same rule for a file the programs write of their own (the trace):
// created for its owner only when missing, opened without blocking (a FIFO
// without a reader never holds the program, one with a reader is still no
// file), and emptied only once it is known to be a regular file. The
// descriptor, or -1 with the fault.
int CreateRegularFile(const std::string& path, FileOpening& opening);

// Reads a regular file of at most `largest` bytes whole into text. False with
// the fault otherwise; text is then empty. A file that grows or shrinks while
// it is read is refused: what was read is no one version of it.
bool ReadRegularFile(const std::string& path, std::size_t largest, std::string& text,
                     FileOpening& opening);

// The fault in words: "No such file or directory", "not a regular file but a
// FIFO", "1048577 bytes, more than the 1048576 allowed"; the system's reasons
// stay as the C library words them.
std::string FileFaultWords(const FileOpening& opening, std::size_t largest,
                           Language language = Language::English);

}  // namespace k58
