#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace k58::test {

// What may stand under the name of a file a program reads of its own: each
// held a program or swamped its memory before the reader refused it.
enum class OddKind { Fifo, Folder, Oversized, Unreadable };

struct OddFile {
  OddKind kind;
  const char* what;
};

inline constexpr OddFile kOddFiles[] = {
    // A FIFO without a writer: opening it for reading waited for ever.
    {OddKind::Fifo, "FIFO"},
    {OddKind::Folder, "folder"},
    // One byte beyond the reader's bound, made sparse so no test writes it.
    {OddKind::Oversized, "oversized"},
    // A link to itself cannot be opened by root either, where a mode of 000
    // would be.
    {OddKind::Unreadable, "unreadable"},
};

// Puts that kind of file at path, replacing what was there.
inline void MakeOddFile(OddKind kind, const std::string& path, std::size_t largest) {
  std::filesystem::remove_all(path);
  switch (kind) {
    case OddKind::Fifo:
      ::mkfifo(path.c_str(), 0600);
      break;
    case OddKind::Folder:
      std::filesystem::create_directory(path);
      break;
    case OddKind::Oversized:
      std::ofstream(path, std::ios::binary) << "";
      std::filesystem::resize_file(path, largest + 1);
      break;
    case OddKind::Unreadable:
      std::filesystem::create_symlink(path, path);
      break;
  }
}

}  // namespace k58::test
