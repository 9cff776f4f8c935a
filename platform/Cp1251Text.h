#pragma once

// The one place where GUI strings and the document's Windows-1251 bytes meet.

#include "markup/Cp1251.h"

#include <QString>

#include <string>
#include <string_view>

namespace platform {

inline QString fromCp1251(std::string_view bytes)
{
    const std::u16string text = markup::DecodeCp1251(bytes);
    return QString(reinterpret_cast<const QChar *>(text.data()), qsizetype(text.size()));
}

inline std::string toCp1251(const QString &text)
{
    return markup::EncodeCp1251(std::u16string_view(reinterpret_cast<const char16_t *>(text.utf16()),
                                                    size_t(text.size())));
}

} // namespace platform
