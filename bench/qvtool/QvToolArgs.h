// The command line of qvtool: the command, its operands and its options. Passwords are never taken
// from the command line, only read from a file descriptor named by --password-fd.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct QvToolArgs {
  std::string command;
  std::vector<std::string> operands;
  std::optional<std::string> method;   // store, deflate, deflate64, bzip2, lzma, ppmd, wavpack, xz, zstd, best
  std::optional<int> level;            // 0 to 9
  bool zipx = false;
  std::optional<std::string> encrypt;  // zip20, aes128, aes256
  std::optional<int> passwordFd;
  std::optional<std::string> change;   // add only: update, freshen or move instead of a plain add
  bool hidden = false;                 // add: include hidden files (dot-files)
  std::vector<std::string> excludes;   // add: paths or patterns left out
  std::optional<std::string> type;     // the archive type instead of the one detected ("vdisk" for a folder)
};

// Parses argv; on failure answers nullopt and sets why.
std::optional<QvToolArgs> QvParseToolArgs(int argc, char** argv, std::string& why);

// Reads a password from fd up to its end or first line end; nullopt when nothing can be read.
std::optional<std::string> QvReadPassword(int fd);

// The engine's values of the option names; nullopt for an unknown name.
std::optional<int> QvCompressionMethodOptionOf(const std::string& name);
std::optional<int> QvEncryptionMethodOptionOf(const std::string& name);
// A short name of a member's compression method number.
std::string QvMethodName(int method);
