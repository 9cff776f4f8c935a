#pragma once

#include <QString>

namespace browser {

// The name the browser gives in the platform part of its User-Agent header.
inline const QString UserAgentToken = QStringLiteral("Quorvex Browser");

// Adds `token` as the last entry of the platform part, the first
// parenthesised group: "Mozilla/5.0 (X11; Linux x86_64) ..." becomes
// "Mozilla/5.0 (X11; Linux x86_64; Quorvex Browser) ...". A user agent
// without such a group gets one after its first product.
QString withPlatformToken(const QString &userAgent, const QString &token);

} // namespace browser
