/*
 * Turns document file bytes into editor text with uniform CR LF breaks, and copies that text
 * unchanged on the way back.
 */
#include "app/DocumentFormat.h"

namespace app {

std::string DocumentTextFromFile(std::string_view fileBytes)
{
    fileBytes = fileBytes.substr(0, fileBytes.find('\0'));
    std::string text;
    // Leaves room for one added byte in sixteen: 1600 bytes reserve 1700.
    text.reserve(fileBytes.size() + fileBytes.size() / 16);
    for (std::size_t i = 0; i < fileBytes.size(); ++i) {
        const char ch = fileBytes[i];
        if (ch == '\r') {
            if (i + 1 < fileBytes.size() && fileBytes[i + 1] == '\n')
                ++i;
            text += "\r\n";
        } else if (ch == '\n') {
            text += "\r\n";
        } else {
            text += ch;
        }
    }
    return text;
}

std::string DocumentFileFromText(std::string_view text)
{
    return std::string(text);
}

} // namespace app
