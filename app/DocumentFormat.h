#pragma once

// The bytes of a page document file and the editor's text, both Windows-1251.

#include <string>
#include <string_view>

namespace app {

// The text of a document file: the bytes up to the first NUL, with every
// CR LF, lone CR and lone LF made one CR LF. All other bytes pass unchanged.
std::string DocumentTextFromFile(std::string_view fileBytes);

// The bytes of a document file: the text exactly as the editor holds it.
std::string DocumentFileFromText(std::string_view text);

} // namespace app
