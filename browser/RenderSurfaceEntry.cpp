// The entry point of the small library that gives a window the OpenGL
// surface the web view needs, before the window is first shown.

#include "browser/BrowserModule.h"

#include <QOpenGLWidget>

extern "C" Q_DECL_EXPORT QWidget *larkspire_render_surface(QWidget *parent)
{
    // Never shown: a window holding an OpenGL widget is created with an
    // OpenGL surface and composes its contents through it.
    auto *placeholder = new QOpenGLWidget(parent);
    placeholder->setObjectName(QStringLiteral("RenderSurface"));
    placeholder->hide();
    return placeholder;
}
