#pragma once

// "О программе": the program's name, edition and version, lines about the
// author and the maker, a link that starts a mail to the author, a link to
// the maker's site, and the error report, a prepared mail to the author.

#include <QColor>
#include <QDialog>

#include <vector>

class QFrame;
class QLabel;
class QPushButton;

// "Ошибка приложения Quorvex Larkspire Edition. " + version + " " + edition.
QString ErrorReportSubject(const QString &version, const QString &edition);

// The error-report link, its pieces joined exactly as they are: nothing is
// percent-encoded, and "%0d" between the greeting and the body text is the
// only escape in it.
QString ErrorReportLink(const QString &address, const QString &subject);

// One band of the header's vertical gradient: rows top to bottom - 1.
struct GradientBand {
    int top;
    int bottom;
    QColor colour;
};

// `count` bands filling `height` rows, from `first` at the top to `last` at
// the bottom.
std::vector<GradientBand> GradientBands(const QColor &first, const QColor &last, int count, int height);

class AboutDialog : public QDialog
{
    Q_OBJECT

public:
    explicit AboutDialog(QWidget *parent = nullptr);

    static const QColor LinkColour;
    static const QColor HoverColour;

    QWidget *bannerPanel = nullptr;
    QLabel *productLabel = nullptr;
    QLabel *productKindLabel = nullptr;
    QLabel *versionLabel = nullptr;
    QLabel *editionLabel = nullptr;
    QLabel *iconLabel = nullptr;
    QLabel *authorLabel = nullptr;
    QLabel *mailCaptionLabel = nullptr;
    QLabel *siteCaptionLabel = nullptr;
    QLabel *mailLink = nullptr;
    QLabel *siteLink = nullptr;
    QFrame *separatorLine = nullptr;
    QPushButton *reportButton = nullptr;
    QPushButton *closeButton = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void writeToAuthor();
    void openMakerSite();
    void dismiss();
    void reportError();
    // "Авто метод потерпел неудачу.": the report could not be handed to a
    // mail program.
    void tellReportFailed();
};
