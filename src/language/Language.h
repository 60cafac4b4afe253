#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

// How every room below the windows speaks two languages: a text is written
// once in each, side by side, and picked by the language of the one who reads
// it. Nothing here knows Qt, so platform, settings and k58ta all use it.
namespace k58 {

// The language of what the programs say: the windows always speak Japanese,
// k58ta follows the locale.
enum class Language { English, Japanese };

// One text in both languages; {0}, {1}, ... stand for what is filled in.
struct Bilingual {
  std::string_view english;
  std::string_view japanese;
};

constexpr std::string_view Pick(Language language, const Bilingual& text) {
  return language == Language::Japanese ? text.japanese : text.english;
}

// `pattern` with {0} to {9} replaced by the arguments; a placeholder without
// its argument stays as written.
inline std::string Fill(std::string_view pattern, std::initializer_list<std::string_view> args) {
  std::string text;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const bool placeholder = i + 2 < pattern.size() && pattern[i] == '{' && pattern[i + 2] == '}' &&
                             pattern[i + 1] >= '0' && pattern[i + 1] <= '9';
    const std::size_t index =
        placeholder ? static_cast<std::size_t>(pattern[i + 1] - '0') : args.size();
    if (index < args.size()) {
      text += *(args.begin() + index);
      i += 2;
    } else {
      text += pattern[i];
    }
  }
  return text;
}

inline std::string Say(Language language, const Bilingual& text,
                       std::initializer_list<std::string_view> args = {}) {
  return Fill(Pick(language, text), args);
}

}  // namespace k58
