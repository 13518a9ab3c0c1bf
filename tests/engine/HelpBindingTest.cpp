// Help access: pages of the help folder beside the help file, shown through
// the browser; nothing when a page or the viewer is missing.
#include "engine/HelpBinding.h"
#include "engine/Language.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

class HelpBindingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir(dir.path()).mkdir("help");
        for (const char* page : {"index.html", "13010.html"}) {
            QFile file(dir.filePath(QString("help/") + page));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        SetHtmlHelpBrowser([this](const QUrl& url) {
            shown.push_back(url.fileName().toStdString());
            return opens;
        });
    }
    void TearDown() override
    {
        SetHtmlHelpBrowser(nullptr);
        SetHtmlHelpMissingForTest(false);
        BindHtmlHelp();
    }
    AnsiString HelpFile() const { return dir.filePath("Zentrika40.CHM").toStdString(); }

    QTemporaryDir dir;
    std::vector<std::string> shown;
    bool opens = true;   // whether the desktop has a program that opens the page
};

TEST_F(HelpBindingTest, PagesByCommand)
{
    ASSERT_TRUE(HtmlHelpAvailable());
    EXPECT_EQ(CallHtmlHelp(nullptr, HelpFile(), HH_HELP_CONTEXT, 13010), 1);
    EXPECT_EQ(CallHtmlHelp(nullptr, HelpFile(), HH_DISPLAY_TOPIC, 0), 1);
    EXPECT_EQ(CallHtmlHelp(nullptr, HelpFile(), HH_HELP_CONTEXT, 18520), 0);   // no such page
    EXPECT_EQ(CallHtmlHelp(nullptr, HelpFile(), 7, 0), 0);
    EXPECT_EQ(shown, (std::vector<std::string>{"13010.html", "index.html"}));
}

TEST_F(HelpBindingTest, WithoutTheViewerNothingHappens)
{
    SetHtmlHelpMissingForTest(true);
    BindHtmlHelp();
    EXPECT_FALSE(HtmlHelpAvailable());
    EXPECT_EQ(CallHtmlHelp(nullptr, HelpFile(), HH_HELP_CONTEXT, 13010), 0);
    EXPECT_TRUE(shown.empty());
}

// A desktop without an opener: the user learns why nothing opens, in the
// program's language, and which page to open by hand.
TEST_F(HelpBindingTest, WithoutADesktopOpenerTheUserIsTold)
{
    opens = false;
    const struct {
        Integer Language;
        const char* Says;
    } cases[] = {{0, "kein Programm"}, {1, "no program"}, {2, "aucun programme"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Language));
        const Integer kept = LanguageIndex;
        LanguageIndex = c.Language;
        TModalHook hook({TModalAnswer::Button(IDOK)});
        EXPECT_EQ(CallHtmlHelp(nullptr, HelpFile(), HH_HELP_CONTEXT, 13010), 0);
        LanguageIndex = kept;
        ASSERT_EQ(hook.Requests().size(), 1u);
        const QString text = AnsiToQString(hook.Requests()[0].Text);
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.Says))) << text.toStdString();
        EXPECT_TRUE(text.contains("xdg-utils"));
        EXPECT_TRUE(text.endsWith("13010.html")) << text.toStdString();
    }
}

// The desktop's opener, found on the search path, hands the page to a
// browser; one that finds none ends with a failure, and the user is told,
// for the help file's pages and for a context's page alike.
TEST_F(HelpBindingTest, AnOpenerThatFindsNoBrowserIsReported)
{
    SetHtmlHelpBrowser(nullptr);
    SetProgramFolder(QStringToAnsi(dir.path()) + "/");
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    const QString opened = bin.filePath("opened");
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.path().toUtf8());
    const struct {
        const char* Caller;
        std::function<void()> Help;
    } callers[] = {{"help file", [this] { EXPECT_EQ(CallHtmlHelp(nullptr, HelpFile(), HH_HELP_CONTEXT, 13010), 1); }},
                   {"context", [] { ShowHelpTopic(13010); }}};
    for (const auto& caller : callers) {
        for (const int status : {0, 3}) {
            SCOPED_TRACE(std::string(caller.Caller) + " " + std::to_string(status));
            QFile script(bin.filePath("xdg-open"));
            ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
            script.write(QStringLiteral("#!/bin/sh\necho \"$1\" > '%1'\nexit %2\n").arg(opened).arg(status).toUtf8());
            script.close();
            script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QFile::remove(opened);
            TModalHook hook({TModalAnswer::Button(IDOK)});
            caller.Help();
            // The opener's end arrives in the message loop.
            QElapsedTimer waited;
            waited.start();
            while (waited.elapsed() < 20000 && hook.Requests().empty() && !(status == 0 && QFile::exists(opened)))
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            // A success says nothing, also once the opener has ended.
            for (waited.restart(); status == 0 && waited.elapsed() < 500;)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QFile got(opened);
            ASSERT_TRUE(got.open(QIODevice::ReadOnly));
            EXPECT_EQ(got.readAll().trimmed(), dir.filePath("help/13010.html").toUtf8());
            if (status == 0) {
                EXPECT_TRUE(hook.Requests().empty());
                continue;
            }
            ASSERT_EQ(hook.Requests().size(), 1u);
            const QString text = AnsiToQString(hook.Requests()[0].Text);
            EXPECT_TRUE(text.contains("xdg-open") && text.contains("3")) << text.toStdString();
            EXPECT_TRUE(text.endsWith("13010.html")) << text.toStdString();
        }
    }
    qputenv("PATH", path);
    SetProgramFolder("");
}

} // namespace
