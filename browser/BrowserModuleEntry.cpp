// The entry point of the browser library that the editor loads at run time.

#include "browser/BrowserModule.h"
#include "browser/BrowserPane.h"
#include "browser/TypedAddressHistory.h"
#include "browser/WebEngineBrowser.h"

#include <QLoggingCategory>
#include <QVBoxLayout>

namespace {

class Module final : public browser::BrowserModule
{
public:
    browser::PaneHandle *createPane(QWidget *sheet) override
    {
        // The engine's report of its graphics set-up is for Qt's developers.
        QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
        // One history for the program's one pane; it outlives the pane.
        static browser::TypedAddressHistory history(browser::TypedAddressHistory::defaultFilePath());
        auto *pane = new browser::BrowserPane(new browser::WebEngineBrowser, &history);
        auto *layout = sheet->layout();
        if (!layout) {
            layout = new QVBoxLayout(sheet);
            layout->setContentsMargins(0, 0, 0, 0);
        }
        layout->addWidget(pane);
        return pane;
    }
};

} // namespace

extern "C" Q_DECL_EXPORT browser::BrowserModule *larkspire_browser_module()
{
    static Module module;
    return &module;
}
