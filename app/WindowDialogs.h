#pragma once

// The main window's own dialogs. The window creates them once, after itself,
// in the order they are declared here, and they close with it.

#include <memory>

class AboutDialog;
class ConversionDialog;
class LinkDialog;
class PictureDialog;
class PictureLinkDialog;
class RunningLineDialog;
class SizedPictureDialog;

namespace app {

struct WindowDialogs {
    std::unique_ptr<LinkDialog> link;
    std::unique_ptr<PictureDialog> picture;
    std::unique_ptr<SizedPictureDialog> sizedPicture;
    std::unique_ptr<PictureLinkDialog> pictureLink;
    std::unique_ptr<RunningLineDialog> runningLine;
    std::unique_ptr<AboutDialog> about;
    std::unique_ptr<ConversionDialog> conversion;
};

} // namespace app
