#include "app/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

#include <cstring>

namespace app {

namespace {

// Qt 6 asks for the file dialog's type names ("Folder") under a context of
// their own; the installed catalogue may still hold them under the file
// dialog's, where Qt 5 kept them. They are looked up there too.
class MovedContexts : public QTranslator
{
public:
    MovedContexts(QTranslator *catalogue, QObject *parent)
        : QTranslator(parent)
        , m_catalogue(catalogue)
    {
    }

    QString translate(const char *context, const char *sourceText, const char *disambiguation, int n) const override
    {
        if (!m_catalogue || !context || std::strcmp(context, "QAbstractFileIconProvider") != 0)
            return {};
        QString text = m_catalogue->translate(context, sourceText, disambiguation, n);
        if (text.isEmpty())
            text = m_catalogue->translate("QFileDialog", sourceText, nullptr, n);
        return text;
    }

    bool isEmpty() const override { return false; }

private:
    QPointer<QTranslator> m_catalogue;
};

} // namespace

bool installQtTranslations(const QString &folder)
{
    const QString from = folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;
    // The widgets' texts are all in the base module's catalogue.
    auto *catalogue = new QTranslator(QCoreApplication::instance());
    if (!catalogue->load(QStringLiteral("qtbase_ru"), from) || !QCoreApplication::installTranslator(catalogue)) {
        delete catalogue;
        return false;
    }
    // The web view's context menu has a catalogue of its own; without it
    // only that menu stays English.
    auto *webCatalogue = new QTranslator(QCoreApplication::instance());
    if (!webCatalogue->load(QStringLiteral("qtwebengine_ru"), from)
        || !QCoreApplication::installTranslator(webCatalogue))
        delete webCatalogue;
    // Asked first, as installed last.
    QCoreApplication::installTranslator(new MovedContexts(catalogue, QCoreApplication::instance()));
    return true;
}

} // namespace app
