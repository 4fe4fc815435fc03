#pragma once
#include <span>
namespace lang {
struct BuiltinText {
  int index;
  const char* text;
};
// Built-in English texts, sorted by index; every index not listed is " ".
std::span<const BuiltinText> builtin_texts();
}  // namespace lang
