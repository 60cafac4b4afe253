#pragma once

namespace k58 {

// The language of what the programs say: the windows always speak Japanese,
// k58ta follows the locale.
enum class Language { English, Japanese };

}  // namespace k58
