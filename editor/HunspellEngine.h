#pragma once

// The spelling engine on libhunspell with the system's Russian and English
// dictionaries.

#include "editor/SpellChecker.h"

namespace editor {

// The dictionaries ru_RU and en_US in `folder`; available when either is there.
SpellEngineSource hunspellSource(const QString &folder = QStringLiteral("/usr/share/hunspell"));

} // namespace editor
