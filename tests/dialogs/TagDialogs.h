#pragma once

// The tag dialogs and the conversion result, made by class name, for tests
// that go through each of them as a table.

#include "dialogs/ConversionDialog.h"
#include "dialogs/LinkDialog.h"
#include "dialogs/PictureDialog.h"
#include "dialogs/PictureLinkDialog.h"
#include "dialogs/RunningLineDialog.h"
#include "dialogs/SizedPictureDialog.h"

#include <QString>

#include <memory>

inline std::unique_ptr<QDialog> makeDialog(const QString &className)
{
    if (className == QLatin1String("LinkDialog"))
        return std::make_unique<LinkDialog>();
    if (className == QLatin1String("PictureDialog"))
        return std::make_unique<PictureDialog>();
    if (className == QLatin1String("SizedPictureDialog"))
        return std::make_unique<SizedPictureDialog>();
    if (className == QLatin1String("PictureLinkDialog"))
        return std::make_unique<PictureLinkDialog>();
    if (className == QLatin1String("RunningLineDialog"))
        return std::make_unique<RunningLineDialog>();
    return std::make_unique<ConversionDialog>();
}
