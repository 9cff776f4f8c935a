#pragma once

#include <functional>
#include <string>

namespace markup {

// Reads display line `index`; an index past the last line gives "".
using LineReader = std::function<std::string(int index)>;

inline constexpr int PageLineCount = 31;

// The first 31 lines joined with nothing between them.
std::string JoinPageLines(const LineReader &readLine);

} // namespace markup
