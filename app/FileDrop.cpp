/*
 * Opens a file dropped on a window or on its editor's viewport. One event filter, owned by the
 * window, serves both: it accepts drags that carry a local file and passes the path to the
 * callback on drop. Other drags go on to the widget's own handling.
 */
#include "app/FileDrop.h"

#include <QDropEvent>
#include <QMimeData>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWidget>

namespace app {

namespace {

class FileDropFilter : public QObject
{
public:
    FileDropFilter(QWidget *window, std::function<void(const QString &)> open)
        : QObject(window)
        , m_open(std::move(open))
    {
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto *drag = static_cast<QDragMoveEvent *>(event);
            if (droppedFile(drag->mimeData()).isEmpty())
                return false;
            // Copy is set whatever the source proposed, so that a source offering a move is not
            // told to remove its file.
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
            return true;
        }
        case QEvent::Drop: {
            auto *drop = static_cast<QDropEvent *>(event);
            const QString path = droppedFile(drop->mimeData());
            if (path.isEmpty())
                return false;
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
            // The path is copied out because the mime data belongs to the drag. Opening waits
            // until the drop event is finished, and is dropped if the filter goes first.
            QTimer::singleShot(0, this, [this, path] { m_open(path); });
            return true;
        }
        default:
            return false;
        }
    }

private:
    std::function<void(const QString &)> m_open;
};

} // namespace

QString droppedFile(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return {};
    // The first local file wins: a web link followed by /a.txt and /b.txt gives /a.txt.
    for (const QUrl &url : data->urls()) {
        if (url.isLocalFile())
            return url.toLocalFile();
    }
    return {};
}

void acceptFileDrops(QWidget *window, QWidget *editorViewport, std::function<void(const QString &)> open)
{
    auto *filter = new FileDropFilter(window, std::move(open));
    window->setAcceptDrops(true);
    window->installEventFilter(filter);
    editorViewport->installEventFilter(filter);
}

} // namespace app
