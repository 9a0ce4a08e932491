#pragma once
// File-system paths. The business code names its folders with backslashes
// ("\Tavero\Corvana", "\LOG"), as they are stored; these helpers turn such
// texts into paths of this system.
#include <string>

// Backslashes become "/" and runs of separators collapse into one
// ("\Tavero\\Corvana\" -> "/Tavero/Corvana/"). A closing separator is kept.
std::string NativePath(std::string path);

// a + "/" + b as one native path; an empty side gives the other one.
std::string PathJoin(const std::string& a, const std::string& b);

// The folder of the running program, with its closing separator ("./" when
// it cannot be read).
std::string ProgramFolder();
