#pragma once

// The main window: the editor tab with the colouring editor, the browser
// tab, the status bar and the menus.

#include <QMainWindow>

class QAction;
class QLabel;
class QListWidget;
class QMenu;
class QTabWidget;

namespace editor {
class TMemo;
}
namespace platform {
class StatusPanels;
}

namespace app {

inline const QString ApplicationTitle = QStringLiteral("Larkspire Page Editor");
inline const QString UntitledFileName = QStringLiteral("Без имени.lrk");

class TForm1 : public QMainWindow
{
    Q_OBJECT

public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    editor::TMemo *Memo1 = nullptr;
    platform::StatusPanels *StatusBar1 = nullptr;
    QLabel *Label1 = nullptr;
    QTabWidget *PageControl1 = nullptr;
    QWidget *TabSheet1 = nullptr;
    QWidget *TabSheet2 = nullptr;
    QWidget *TabSheet3 = nullptr;
    QListWidget *KeywordList = nullptr;

    QMenu *file1 = nullptr;
    QAction *close1 = nullptr;

    QString CurrentFileName;

    // Outer bounds of the window, frame included.
    void setOuterBounds(const QRect &bounds);

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void createControls();
    void createMenus();
    void FormCreate();
    void FormDestroy();
    void Memo1Change();
    void Memo1KeyUp(int key);
    void close1Click();

    QRect m_pendingOuterBounds;
};

} // namespace app
