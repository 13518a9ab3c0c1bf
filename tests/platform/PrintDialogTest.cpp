// The system's print dialog as the program shows it, in each of the
// program's languages (Qt's own translations): Alt and a letter reach one
// control, with the options shown and hidden.
#include "platform/Printing.h"
#include "support/AccessKeys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLibraryInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QTimer>
#include <QTranslator>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// Acts on the print dialog once its event loop runs.
void WhenPrintDialogShown(std::function<void(QPrintDialog&)> act, int triesLeft = 1000)
{
    QTimer::singleShot(0, [act, triesLeft] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QPrintDialog*>(w); dialog && dialog->isVisible())
                return act(*dialog);
        if (triesLeft > 0)
            return WhenPrintDialogShown(act, triesLeft - 1);
        ADD_FAILURE() << "no print dialog shown";
    });
}

TEST(PrintDialog, NoTwoControlsShareAnAccessKeyInAnyLanguage)
{
    for (const char* language : {"de", "en", "fr"}) {
        SCOPED_TRACE(language);
        QTranslator translator;
        ASSERT_TRUE(std::string(language) == "en" ||
                    translator.load(QStringLiteral("qtbase_") + language,
                                    QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            << "Qt's translations (Debian qt6-translations-l10n)";
        QCoreApplication::installTranslator(&translator);
        QPrinter printer;
        printer.setOutputFileName(QStringLiteral("/dev/null"));
        int checked = 0;
        WhenPrintDialogShown([&](QPrintDialog& dialog) {
            // Collapsed, with the options shown, collapsed again.
            for (int look = 0; look < 3; ++look) {
                for (const std::string& keys : SharedAccessKeys(dialog))
                    ADD_FAILURE() << "look " << look << ": " << keys;
                ++checked;
                QAbstractButton* options = nullptr;
                for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
                    if (button->isVisible() && (button->text().contains(u'>') || button->text().contains(u'<')))
                        options = button;
                if (!options)
                    break;
                options->click();
            }
            dialog.reject();
        });
        EXPECT_FALSE(ExecutePrintDialog(printer));
        EXPECT_EQ(checked, 3);
        QCoreApplication::removeTranslator(&translator);
    }
}

} // namespace
