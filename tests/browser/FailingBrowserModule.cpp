// A browser library whose engine fails to start: building the pane throws,
// as the engine's set-up may when it cannot get what it needs.

#include "browser/BrowserModule.h"

#include <stdexcept>

namespace {

class Module final : public browser::BrowserModule
{
public:
    browser::PaneHandle *createPane(QWidget *) override { throw std::runtime_error("the engine could not start"); }
};

} // namespace

extern "C" Q_DECL_EXPORT browser::BrowserModule *larkspire_browser_module()
{
    static Module module;
    return &module;
}
