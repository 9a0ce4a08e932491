#pragma once
// Reversible scrambling of the passwords kept in the settings file. It only
// keeps them from being read at a glance; it is not encryption. The output is
// upper-case hex, one line of printable text that survives an ini file.
#include <string>

// The keys the service and the configuration program both use for the settings file.
inline constexpr int kSettingsScrambleKey = 21431;
inline constexpr int kSettingsScrambleC1 = 52845;
inline constexpr int kSettingsScrambleC2 = 22719;

std::string ScrambleString(const std::string& plain, int key, int c1, int c2);
// EConvertError when the text is not what ScrambleString writes (not hex, odd
// length) or does not unscramble to valid UTF-8 text.
std::string UnscrambleString(const std::string& scrambled, int key, int c1, int c2);
