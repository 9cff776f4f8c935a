#pragma once

// The program's built-in addresses. They lie under the reserved ".example"
// domain: the site's own addresses are set here and nowhere else.

#include <QString>

namespace site {

// The site's front page for mobile browsers; the browser tab opens it at start-up.
inline const QString StartPageAddress = QStringLiteral("http://m.lark.example/");

// The author's mail address: the about box's contact link and the error report.
inline const QString ContactMailAddress = QStringLiteral("dev@lrk.example");

// The maker's site, linked from the about box.
inline const QString MakerSiteAddress = QStringLiteral("http://quorvex.example/");

} // namespace site
