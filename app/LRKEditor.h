#pragma once

// The main window: the editor tab with the colouring editor, the browser
// tab, the status bar, the menus and the document and settings handling.

#include <QColor>
#include <QFont>
#include <QMainWindow>

#include <memory>

class QAction;
class QLabel;
class QListWidget;
class QMenu;
class QTabWidget;

class TAboutF;
class TFinishF;
class TImageF;
class TImageLinkF;
class TImageWidthF;
class TLinkF;
class TRunLineF;

namespace editor {
class TMemo;
}
namespace platform {
class StatusPanels;
}

namespace app {

class BrowserHost;
class TFindReplace;

inline const QString ApplicationTitle = QStringLiteral("Larkspire Page Editor");
inline const QString UntitledFileName = QStringLiteral("Без имени.lrk");

class TForm1 : public QMainWindow
{
    Q_OBJECT

public:
    // `settingsPath` is the settings file read at creation and written at
    // destruction; the program passes the one beside its executable.
    explicit TForm1(const QString &settingsPath = defaultSettingsPath(), QWidget *parent = nullptr);
    ~TForm1() override;

    static QString defaultSettingsPath();
    QString settingsPath() const { return m_settingsPath; }

    editor::TMemo *Memo1 = nullptr;
    platform::StatusPanels *StatusBar1 = nullptr;
    QLabel *Label1 = nullptr;
    QTabWidget *PageControl1 = nullptr;
    QWidget *TabSheet1 = nullptr;
    QWidget *TabSheet2 = nullptr;
    QWidget *TabSheet3 = nullptr;
    QListWidget *KeywordList = nullptr;

    QMenu *file1 = nullptr;
    QAction *new1 = nullptr;
    QAction *open1 = nullptr;
    QAction *save1 = nullptr;
    QAction *saveas1 = nullptr;
    QAction *N25 = nullptr;
    QAction *close1 = nullptr;

    QMenu *edit1 = nullptr;
    QAction *undo1 = nullptr;
    QAction *cut1 = nullptr;
    QAction *copy1 = nullptr;
    QAction *paste1 = nullptr;
    QAction *delete1 = nullptr;
    QAction *find1 = nullptr;
    QAction *findnext1 = nullptr;
    QAction *replace1 = nullptr;
    QAction *N5 = nullptr;
    QAction *clear1 = nullptr;
    QAction *selectall1 = nullptr;
    QAction *N34 = nullptr;

    QMenu *insert1 = nullptr;
    QAction *N1 = nullptr;
    QAction *N11 = nullptr;
    QAction *N13 = nullptr;
    QAction *N14 = nullptr;
    QAction *N4 = nullptr;
    QAction *N6 = nullptr;
    QAction *N7 = nullptr;
    QAction *N16 = nullptr;
    QAction *N2 = nullptr;
    QAction *N32 = nullptr;

    QMenu *settings1 = nullptr;
    QAction *N3 = nullptr;
    QAction *WordWrap1 = nullptr;
    QAction *readonly1 = nullptr;
    QAction *browser1 = nullptr;
    QAction *visstbar1 = nullptr;

    QMenu *help1 = nullptr;
    QAction *about1 = nullptr;

    QMenu *PopupMenu1 = nullptr;
    QAction *N17 = nullptr;
    QAction *N18 = nullptr;
    QAction *N20 = nullptr;
    QAction *N21 = nullptr;
    QAction *N33 = nullptr;
    QMenu *N31 = nullptr;
    QAction *N28 = nullptr;
    QAction *N30 = nullptr;
    QAction *N24 = nullptr;

    // The dialogs, created once after the window, in this order.
    std::unique_ptr<TLinkF> LinkF;
    std::unique_ptr<TImageF> ImageF;
    std::unique_ptr<TImageWidthF> ImageWidthF;
    std::unique_ptr<TImageLinkF> ImageLinkF;
    std::unique_ptr<TRunLineF> RunLineF;
    std::unique_ptr<TAboutF> AboutF;
    std::unique_ptr<TFinishF> FinishF;

    // Find (with Find next) and Replace, each with its own texts and options.
    TFindReplace *JvFindReplace1 = nullptr;
    TFindReplace *JvFindReplace2 = nullptr;

    // Fills the browser tab once its library is loaded, after the first paint.
    BrowserHost *BrowserPane = nullptr;

    QString CurrentFileName;

    // Replaces the editor's selection with a tag: caret after it, nothing
    // selected, not undoable, whatever the read-only flag or the tab in front.
    void InsertTag(const QString &tag);

    // Opens the page at `path` as the Open command does once a file is
    // chosen: a page that cannot be read shows the error box and leaves the
    // editor as it was.
    void openGivenDocument(const QString &path);

    // Outer bounds of the window, frame included.
    QRect outerBounds() const;
    void setOuterBounds(const QRect &bounds);

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void createControls();
    void createMenus();
    void createEditorPopupMenu();
    void createDialogs();
    QString selectedText() const;
    void promptForTag(const QString &caption, const QString &prompt, std::string (*makeTag)(const std::string &));
    QAction *addItem(QMenu *menu, const char *name, const QString &caption, const QKeySequence &shortcut,
                     void (TForm1::*handler)());
    void FormCreate();
    void FormDestroy();
    void LoadSettings();
    void SaveSettings();
    void setDocumentName(const QString &fileName);
    void openDocument(const QString &path);
    void applyWordWrap(bool wrap);
    void applyReadOnly(bool readOnly);
    void applyBrowserTabs(bool shown);

    void Memo1Change();
    void Memo1KeyUp(int key);

    void new1Click();
    void open1Click();
    void save1Click();
    void saveas1Click();
    void close1Click();
    void N25Click();
    void N1Click();
    void N11Click();
    void N13Click();
    void N14Click();
    void N4Click();
    void N6Click();
    void N7Click();
    void N16Click();
    void N2Click();
    void N32Click();
    void undo1Click();
    void cut1Click();
    void copy1Click();
    void paste1Click();
    void delete1Click();
    void find1Click();
    void findnext1Click();
    void replace1Click();
    void N5Click();
    void clear1Click();
    void selectall1Click();
    void N33Click();
    void about1Click();
    void N3Click();
    void WordWrap1Click();
    void readonly1Click();
    void browser1Click();
    void visstbar1Click();

    QString m_settingsPath;
    QMargins frameMarginsNow() const;
    void settleOuterBounds();

    // How long after showing a late frame report still moves the window to
    // its stored bounds.
    static constexpr int FrameSettlingMs = 3000;

    QRect m_pendingOuterBounds;
    QRect m_settlingOuterBounds;
    QMargins m_settlingFrame;
    bool m_applyingSettledBounds = false;
    QString m_lastOpenName;
    QString m_lastSaveName;
    QColor m_lastColor = Qt::black;
};

} // namespace app
