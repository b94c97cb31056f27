// Names for the cases of parameterised suites. Without them GoogleTest names
// a case by its index and shows a struct parameter as its raw bytes, pointers
// included, so CTest's names differ on every build and say nothing; with
// them a case reads as what it tests (".../minus_0", ".../huge_max_ns") and
// keeps its name from build to build.
#pragma once

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace testsupport {

// The text as a piece of a test name, which may hold only letters, digits
// and '_': those stay, a space between words becomes '_', other characters
// (and spaces at either end) are spelled out as words ("-0" becomes
// "minus_0", "a|b" "a_or_b"), bytes without a word as "x" and two hex
// digits. Empty text is "empty"; a name longer than 64 characters is cut,
// with a hash of the text at its end.
inline std::string NamePiece(std::string_view text) {
  static const std::map<char, const char*> kWords = {
      {'+', "plus"},     {'-', "minus"},   {'.', "dot"},      {'/', "slash"},     {'|', "or"},
      {'^', "caret"},    {'$', "dollar"},  {'(', "open"},     {')', "close"},     {'[', "lbracket"},
      {']', "rbracket"}, {'{', "lbrace"},  {'}', "rbrace"},   {'*', "star"},      {'?', "query"},
      {',', "comma"},    {'\\', "escape"}, {':', "colon"},    {';', "semicolon"}, {'=', "equals"},
      {'"', "quote"},    {'\'', "apos"},   {'\n', "newline"}, {'\t', "tab"},      {'#', "hash"},
      {'%', "percent"},  {'&', "and"},     {'!', "bang"},     {'<', "less"},      {'>', "greater"},
      {'~', "tilde"},    {'@', "at"},      {'`', "backtick"}, {'\0', "nul"},      {' ', "space"}};
  std::string name;
  bool after_word = false;  // the next letter or digit starts after a '_'
  // Spaces at either end are spelled out too, so that " 1" and "1" differ.
  const std::size_t first = text.find_first_not_of(' ');
  const std::size_t last = text.find_last_not_of(' ');
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const auto byte = static_cast<unsigned char>(c);
    if (text.substr(i, 2) == "\u00b5") {  // the micro sign, in UTF-8
      if (!name.empty() && name.back() != '_') name += '_';
      name += "micro";
      after_word = true;
      ++i;
      continue;
    }
    if (std::isalnum(byte) != 0 || c == '_') {
      if (after_word) name += '_';
      name += c;
      after_word = false;
      continue;
    }
    if (!name.empty() && name.back() != '_') name += '_';
    after_word = c != ' ' || i < first || i > last;
    if (!after_word) continue;
    const auto word = kWords.find(c);
    if (word != kWords.end()) {
      name += word->second;
    } else {
      constexpr const char* kHex = "0123456789ABCDEF";
      name += 'x';
      name += kHex[byte >> 4];
      name += kHex[byte & 15];
    }
  }
  if (name.empty()) return "empty";
  // A long text keeps its start, and a hash of the whole stands for the
  // rest, so that names stay short enough to read and still differ.
  constexpr std::size_t kLongest = 64;
  if (name.size() <= kLongest) return name;
  std::uint32_t hash = 2166136261u;  // 32-bit FNV-1a
  for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  constexpr const char* kHex = "0123456789abcdef";
  name.resize(kLongest - 9);
  name += '_';
  for (int shift = 28; shift >= 0; shift -= 4) name += kHex[(hash >> shift) & 15];
  return name;
}

// A name of numbered parts: Numbered({{"m", 4}, {"n", 6}}) is "m4_n6".
inline std::string Numbered(std::initializer_list<std::pair<std::string_view, long long>> parts) {
  std::string name;
  for (const auto& [label, number] : parts) {
    if (!name.empty()) name += '_';
    name += label;
    name += std::to_string(number);
  }
  return name;
}

// A name generator for INSTANTIATE_TEST_SUITE_P: describe(param) gives each
// case its name. GoogleTest evaluates the generator afresh for every case,
// so the names must differ by construction; it stops with "Duplicate
// parameterized test name" when two cases get the same one.
template <class Describe>
auto CaseNames(Describe describe) {
  return [describe](const auto& info) { return describe(info.param); };
}

}  // namespace testsupport
