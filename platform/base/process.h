// Starting another program of the tool set.
#pragma once

#include <string>

// Results of StartProgram.
constexpr int StartOk = 0;
constexpr int StartFileNotFound = 2;   // no program file of that name
constexpr int StartFailed = 1;         // any other failure

// Folder that holds the running program's file (no trailing "/"); empty when
// it cannot be told.
std::string ProgramFolder();
// Full name of the running program's file.
std::string ProgramPath();

// Runs the program file `path` with no arguments, in the background: returns
// as soon as the program has started (or failed to), waits for nothing else
// and leaves no zombie behind.
int StartProgram(const std::string& path);

// The process's current directory, whatever its length; empty when it cannot be told.
std::string CurrentDirectory();
bool ChangeDirectory(const std::string& folder);
bool FileExists(const std::string& path);
