// The e-mail component: placeholders and "$TO" splitting, one message per
// falling edge, SMTP with AUTH LOGIN and TLS (STARTTLS with a certificate made
// here) against a real SMTP server on 127.0.0.1, texts that try to inject
// commands or headers, the missing TLS library, the sheet's port check, and
// a silent server that neither holds the step nor the component's end.
#include "SystemTestSupport.h"

#include "support/ChildProcess.h"
#include "support/ReservedPort.h"

#include "engine/AnsiLiteral.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "platform/SmtpMail.h"
#include "platform/Utf8Literal.h"
#include "ui/controls/UCLSpinEdit.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>
#include <stdexcept>
#include <thread>

namespace {

// The SMTP server script: "plain", or "tls" with a certificate and key.
class TSmtpServer {
public:
    explicit TSmtpServer(const std::vector<std::string>& arguments)
        : process_(ZK_PYTHON3, Script(arguments))
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 30000 && !buffer_.contains('\n'))
            buffer_ += process_.Read(100);
        const QByteArray line = buffer_.left(buffer_.indexOf('\n'));
        buffer_.remove(0, line.size() + 1);
        if (line.startsWith("PORT "))
            Port = line.mid(5).toInt();
    }
    // The next message the server received, waiting while the event loop runs.
    QJsonObject Next()
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 30000 && !buffer_.contains('\n')) {
            QTest::qWait(20);
            buffer_ += process_.Read(0);
        }
        const qsizetype end = buffer_.indexOf('\n');
        if (end < 0)
            return {};
        const QByteArray line = buffer_.left(end);
        buffer_.remove(0, end + 1);
        return QJsonDocument::fromJson(line).object();
    }
    // Whatever arrives within a short look (for "nothing more came").
    QByteArray Pending()
    {
        QTest::qWait(300);
        return buffer_ + process_.Read(0);
    }
    int Port = 0;

private:
    static std::vector<std::string> Script(const std::vector<std::string>& arguments)
    {
        std::vector<std::string> words{ZK_SMTP_SERVER};
        words.insert(words.end(), arguments.begin(), arguments.end());
        return words;
    }
    TChildProcess process_;
    QByteArray buffer_;
};

QStringList Recipients(const QJsonObject& mail)
{
    QStringList list;
    for (const auto& to : mail["to"].toArray())
        list << to.toString();
    return list;
}

class EmailTest : public SystemTest {
protected:
    std::unique_ptr<TBTEmailSenden> Mailer(int port, Integer textInputs = 1)
    {
        auto mail = Make<TBTEmailSenden>("TBTEmailSenden");
        mail->SetInputCount(textInputs + 3);
        mail->Host = "127.0.0.1";
        mail->Port = port;
        mail->User = "user";
        mail->Password = "secret";
        mail->SenderAddress = "board@example.org";
        mail->TextLines = {"Value: $P1"};
        return mail;
    }
    void Send(TBTEmailSenden& mail)
    {
        Step(mail, {{0, 5.0L}});
        Step(mail, {{0, 0.0L}});
    }
    // The TLS mail library beside the program, and a certificate for
    // 127.0.0.1 made here (SSLMAIL.crt, key.pem) that it trusts.
    bool MailLibraryWithServerCertificate()
    {
        if (!QFile::copy(QStringLiteral(ZK_SSLMAIL_LIBRARY), Path("libSSLMAIL.so")))
            return false;
        TChildProcess openssl("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
                                          "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout",
                                          Path("key.pem").toStdString(), "-out", Path("SSLMAIL.crt").toStdString()});
        return openssl.ExitCode() == 0;
    }
    TSmtpServer Server(Integer encryption)
    {
        return TSmtpServer(encryption ? std::vector<std::string>{"tls", Path("SSLMAIL.crt").toStdString(),
                                                                 Path("key.pem").toStdString()}
                                      : std::vector<std::string>{"plain"});
    }
};

TEST_F(EmailTest, AddressesAreSplitAtSemicolonsAfterTrimming)
{
    const struct {
        const char* Text;
        std::vector<AnsiString> Addresses;
    } cases[] = {{"a@x.de; b@y.de", {"a@x.de", " b@y.de"}},
                 {"a@x.de;", {"a@x.de"}},
                 {";", {""}},
                 {"  solo@x.de  ", {"solo@x.de"}},
                 {"", {}},
                 {"a;;b", {"a", "", "b"}}};
    for (const auto& row : cases)
        EXPECT_EQ(TBTEmailSenden::SplitAddresses(row.Text), row.Addresses) << row.Text;
}

TEST_F(EmailTest, PlaceholdersAreReplacedHighestFirst)
{
    auto mail = Make<TBTEmailSenden>("TBTEmailSenden");
    EXPECT_EQ(mail->InputCount, 4);
    mail->SetInputCount(13);
    EXPECT_EQ(mail->Inputs[3].Name, "$P1");
    EXPECT_EQ(mail->Inputs[12].Name, "$P10");
    mail->TextLines = {"one=$P1 ten=$P10", "$P2$P2"};
    FeedText(*mail, 3, "A");
    FeedText(*mail, 4, "B");
    FeedText(*mail, 12, "J");
    EXPECT_EQ(mail->MessageLines(), (std::vector<AnsiString>{"one=A ten=J", "BB"}));
}

TEST_F(EmailTest, EachFallingEdgeSendsOneMessageWithAuthLogin)
{
    TSmtpServer server({"plain"});
    ASSERT_GT(server.Port, 0);
    auto mail = Mailer(server.Port);
    mail->Recipients = {"  first@example.org ", "", "   "};
    FeedText(*mail, 1, "second@example.org; third@example.org");
    FeedText(*mail, 2, "Reading");
    FeedText(*mail, 3, "42,5");
    mail->SetCaption("Lab board");
    Step(*mail, {{0, 5.0L}});
    Step(*mail, {{0, 0.0L}});
    Step(*mail, {{0, 0.0L}});
    const QJsonObject first = server.Next();
    EXPECT_EQ(first["login"].toString(), "user");
    EXPECT_EQ(first["from"].toString(), "board@example.org");
    // The third address keeps its blank (see the splitting); the server reads
    // the address without it.
    EXPECT_EQ(Recipients(first), (QStringList{"first@example.org", "second@example.org", "third@example.org"}));
    const QString data = first["data"].toString();
    EXPECT_TRUE(data.contains("Subject: Reading\r\n")) << data.toStdString();
    EXPECT_TRUE(data.contains("From: \"Lab board\" <board@example.org>\r\n")) << data.toStdString();
    EXPECT_TRUE(data.contains("Value: 42,5\r\n")) << data.toStdString();
    // Staying low sends nothing more; high and low again sends the second.
    EXPECT_FALSE(server.Pending().contains('\n'));
    Send(*mail);
    EXPECT_FALSE(server.Next().isEmpty());
}

// A new component has no sender address: its mail goes with the empty
// reverse path, the sender shown by the component's name alone.
TEST_F(EmailTest, WithoutASenderAddressTheMailGoesWithTheEmptyReversePath)
{
    TSmtpServer server({"plain"});
    ASSERT_GT(server.Port, 0);
    auto mail = Mailer(server.Port);
    mail->SenderAddress = Make<TBTEmailSenden>("TBTEmailSenden")->SenderAddress;
    ASSERT_EQ(mail->SenderAddress, "");
    mail->Recipients = {"someone@example.org"};
    mail->SetCaption("Lab board");
    FeedText(*mail, 2, "Alarm");
    Send(*mail);
    const QJsonObject received = server.Next();
    ASSERT_FALSE(received.isEmpty()) << "no mail";
    // The server names the empty reverse path by its brackets.
    EXPECT_EQ(received["from"].toString(), "<>");
    EXPECT_EQ(Recipients(received), QStringList{"someone@example.org"});
    const QString data = received["data"].toString();
    EXPECT_TRUE(data.contains("From: \"Lab board\":;\r\n")) << data.toStdString();
    EXPECT_TRUE(data.contains("Subject: Alarm\r\n")) << data.toStdString();
}

// Every letter of the subject, the sender's name and the text arrives as
// typed, as a mail reader decodes the message (the server's own decoder),
// through the plain transport and the TLS mail library alike; a long subject
// in another alphabet goes on folded lines and arrives whole.
TEST_F(EmailTest, EveryLetterOfSubjectNameAndTextArrives)
{
    ASSERT_TRUE(MailLibraryWithServerCertificate());
    const QString longSubject = QString(200, QChar(0x0444)) + " " + QString(40, QChar(0x03C9));
    const struct {
        const char* Language;
        QString Typed;
    } samples[] = {
        {"Czech", QString::fromUtf8("M\u011B\u0159en\u00ED teploty \u0159\u017E")},
        {"Polish", QString::fromUtf8("\u0141\u00F3d\u017A \u017C\u00F3\u0142w")},
        {"Greek", QString::fromUtf8("\u03A9\u03BC\u03AD\u03B3\u03B1")},
        {"Russian", QString::fromUtf8("\u041F\u0440\u0438\u0432\u0435\u0442")},
        {"Windows-1252", QString::fromUtf8("T\u00EAte \u20AC \u017D")},
        {"emoji", QString::fromUtf8("Kurve \U0001F600")},
        {"a byte 0x81 from a device", QString::fromUtf8("Z\u0081hler \u011B")},
        {"long", longSubject},
    };
    for (const Integer encryption : {0, 1}) {
        TSmtpServer server = Server(encryption);
        ASSERT_GT(server.Port, 0);
        auto mail = Mailer(server.Port);
        mail->Encryption = encryption;
        mail->Recipients = {"reader@example.org"};
        for (const auto& sample : samples) {
            SCOPED_TRACE(std::string(sample.Language) + (encryption ? ", TLS" : ", plain"));
            const AnsiString kept = QStringToAnsi(sample.Typed);
            FeedText(*mail, 2, kept);
            FeedText(*mail, 3, kept);
            mail->SetCaption(kept);
            Send(*mail);
            const QJsonObject received = server.Next();
            ASSERT_FALSE(received.isEmpty()) << "no mail";
            EXPECT_EQ(received["subject"].toString(), sample.Typed);
            EXPECT_EQ(received["from_name"].toString(), sample.Typed);
            EXPECT_EQ(received["text"].toString(), "Value: " + sample.Typed + "\r\n");
            // No header line is longer than a mail line may be (RFC 5322).
            for (const QString& line : received["data"].toString().split("\r\n"))
                EXPECT_LE(line.size(), 998) << line.left(80).toStdString();
        }
    }
}

// A component's caption that looks like encoded words, or holds addresses,
// is the sender's name and nothing else: the From header a mail reader
// reads has the one mailbox of the sender's address, with and without
// letters beyond ASCII, through the plain transport and the TLS library.
TEST_F(EmailTest, ACaptionLikeEncodedWordsPutsNoSecondMailboxIntoTheSender)
{
    ASSERT_TRUE(MailLibraryWithServerCertificate());
    const char* const captions[] = {
        "=?utf-8?q?Chef?= <boss@example.org>, Labor",
        "=?x?= boss@example.org,",
        "=?UTF-8?Q?Labor?=, \"Chef\" <boss@example.org>",
        "=?<boss@example.org>",
        "Labor <boss@example.org>, x",
        "=?utf-8?q?M=C4=9B=C5=99en=C3=AD?= <boss@example.org>, \xE9",
    };
    for (const Integer encryption : {0, 1}) {
        TSmtpServer server = Server(encryption);
        ASSERT_GT(server.Port, 0);
        auto mail = Mailer(server.Port);
        mail->Encryption = encryption;
        mail->Recipients = {"reader@example.org"};
        FeedText(*mail, 2, "Alarm");
        for (const char* caption : captions) {
            SCOPED_TRACE(std::string(caption) + (encryption ? ", TLS" : ", plain"));
            mail->SetCaption(caption);
            Send(*mail);
            const QJsonObject received = server.Next();
            ASSERT_FALSE(received.isEmpty()) << "no mail";
            QStringList mailboxes;
            for (const QJsonValue& mailbox : received["from_mailboxes"].toArray())
                mailboxes << mailbox.toString();
            EXPECT_EQ(mailboxes.join(", ").toStdString(), "board@example.org") << received["data"].toString().toStdString();
            EXPECT_EQ(Recipients(received), QStringList{"reader@example.org"});
        }
    }
}

// A caption of ASCII with quotes, backslashes, a line break or more letters
// than a mail line holds is the sender's name as typed (a line break as a
// space at most): one mailbox, no header of its own, no line beyond 998.
TEST_F(EmailTest, QuotesBackslashesBreaksAndLengthInTheCaptionStayTheSendersName)
{
    ASSERT_TRUE(MailLibraryWithServerCertificate());
    const std::string longName(1200, 'L');
    const struct {
        std::string Caption;
        QString Shown;
    } captions[] = {
        {"Chef\\\" <boss@example.org>, \"x", "Chef\\\" <boss@example.org>, \"x"},
        {"\\", "\\"},
        {"\"", "\""},
        {"Labor\\", "Labor\\"},
        {"Labor\r\nBcc: boss@example.org", ""},
        {longName, QString::fromStdString(longName)},
    };
    for (const Integer encryption : {0, 1}) {
        TSmtpServer server = Server(encryption);
        ASSERT_GT(server.Port, 0);
        auto mail = Mailer(server.Port);
        mail->Encryption = encryption;
        mail->Recipients = {"reader@example.org"};
        FeedText(*mail, 2, "Alarm");
        for (const auto& caption : captions) {
            SCOPED_TRACE(caption.Caption.substr(0, 40) + (encryption ? ", TLS" : ", plain"));
            mail->SetCaption(caption.Caption);
            Send(*mail);
            const QJsonObject received = server.Next();
            ASSERT_FALSE(received.isEmpty()) << "no mail";
            QStringList mailboxes;
            for (const QJsonValue& mailbox : received["from_mailboxes"].toArray())
                mailboxes << mailbox.toString();
            EXPECT_EQ(mailboxes, QStringList{"board@example.org"}) << received["data"].toString().toStdString();
            const QString shown = received["from_name"].toString();
            if (caption.Shown.isEmpty()) {
                EXPECT_TRUE(shown.startsWith("Labor") && shown.contains("boss@example.org")) << shown.toStdString();
                EXPECT_FALSE(shown.contains('\r') || shown.contains('\n'));
            } else {
                EXPECT_EQ(shown, caption.Shown);
            }
            EXPECT_FALSE(received["data"].toString().contains("\r\nBcc:"));
            for (const QString& line : received["data"].toString().split("\r\n"))
                EXPECT_LE(line.size(), 998) << line.left(80).toStdString();
        }
        // A subject as long, of ASCII alone.
        SCOPED_TRACE(encryption ? "long subject, TLS" : "long subject, plain");
        FeedText(*mail, 2, longName);
        Send(*mail);
        const QJsonObject received = server.Next();
        ASSERT_FALSE(received.isEmpty()) << "no mail";
        EXPECT_EQ(received["subject"].toString(), QString::fromStdString(longName));
        for (const QString& line : received["data"].toString().split("\r\n"))
            EXPECT_LE(line.size(), 998) << line.left(80).toStdString();
    }
}

// Files whose names hold letters beyond ASCII, in a folder whose name does
// too, go out with their bytes, and a mail reader shows each name as the
// file system has it; the message stays 7-bit, as a mail that does not ask
// the server for more must be (RFC 5321). Through the plain transport and
// the TLS mail library alike.
TEST_F(EmailTest, AttachmentsWithLettersInTheirNamesArriveWithTheirBytes)
{
    ASSERT_TRUE(MailLibraryWithServerCertificate());
    const QString folder = QString::fromUtf8("Anh\u00E4nge");
    ASSERT_TRUE(QDir().mkpath(Path(folder)));
    const QStringList names{"plain.txt", QString::fromUtf8("f\u00FCr.txt"), QString::fromUtf8("M\u011B\u0159en\u00ED.csv"),
                            QString::fromUtf8("\u0414\u0430\u043D\u043D\u044B\u0435 2 \"x\".bin"),
                            QString::fromUtf8("Z\u0081hler.bin")};
    std::map<QString, QByteArray> files;
    for (const QString& name : names) {
        QByteArray bytes = name.toUtf8() + '\n';
        for (int b = 0; b < 256; ++b)
            bytes += char(b);
        files[name] = bytes;
        WriteFile(folder + "/" + name, bytes);
    }
    for (const Integer encryption : {0, 1}) {
        SCOPED_TRACE(encryption ? "TLS" : "plain");
        TSmtpServer server = Server(encryption);
        ASSERT_GT(server.Port, 0);
        auto mail = Mailer(server.Port);
        mail->Encryption = encryption;
        mail->Recipients = {"reader@example.org"};
        mail->Attachments.clear();
        for (const QString& name : names)
            mail->Attachments.push_back(QStringToAnsi(Path(folder + "/" + name)));
        Send(*mail);
        const QJsonObject received = server.Next();
        ASSERT_FALSE(received.isEmpty()) << "no mail";
        std::map<QString, QByteArray> arrived;
        for (const auto& part : received["attachments"].toArray())
            arrived[part.toObject()["name"].toString()] =
                QByteArray::fromBase64(part.toObject()["bytes"].toString().toLatin1());
        EXPECT_EQ(arrived, files);
        const QString data = received["data"].toString();
        EXPECT_TRUE(std::all_of(data.begin(), data.end(), [](QChar c) { return c.unicode() < 0x80; }))
            << data.left(2000).toStdString();
    }
}

TEST_F(EmailTest, LineBreaksInTextsInjectNoCommandsOrHeaders)
{
    TSmtpServer server({"plain"});
    ASSERT_GT(server.Port, 0);
    auto mail = Mailer(server.Port);
    mail->Recipients = {"ok@example.org"};
    FeedText(*mail, 1, "evil@example.org>\r\nRCPT TO:<hidden@example.org");
    FeedText(*mail, 2, "Hello\r\nBcc: hidden@example.org");
    FeedText(*mail, 3, "x\r\n.\r\nMAIL FROM:<spoof@example.org>\r\nRCPT TO:<hidden@example.org>\r\nDATA\r\n");
    mail->TextLines = {"$P1", ".starts with a point"};
    Send(*mail);
    const QJsonObject received = server.Next();
    EXPECT_EQ(Recipients(received), QStringList{"ok@example.org"});
    EXPECT_EQ(received["from"].toString(), "board@example.org");
    const QString data = received["data"].toString();
    EXPECT_TRUE(data.contains("Subject: Hello  Bcc: hidden@example.org\r\n")) << data.toStdString();
    EXPECT_FALSE(data.contains("\r\nBcc:")) << data.toStdString();
    // The text travels whole, with its lines, inside the one message.
    EXPECT_TRUE(data.contains("MAIL FROM:<spoof@example.org>")) << data.toStdString();
    EXPECT_TRUE(data.contains("starts with a point")) << data.toStdString();
    EXPECT_FALSE(server.Pending().contains('\n'));
}

TEST_F(EmailTest, TlsMailGoesThroughTheMailLibraryWithAServerCertificateMadeHere)
{
    ASSERT_TRUE(MailLibraryWithServerCertificate());
    TSmtpServer server({"tls", Path("SSLMAIL.crt").toStdString(), Path("key.pem").toStdString()});
    ASSERT_GT(server.Port, 0);
    auto mail = Mailer(server.Port);
    mail->Encryption = 1;
    mail->Recipients = {"tls@example.org"};
    FeedText(*mail, 3, "secure");
    Send(*mail);
    const QJsonObject received = server.Next();
    EXPECT_EQ(Recipients(received), QStringList{"tls@example.org"});
    EXPECT_EQ(received["login"].toString(), "user");
    EXPECT_TRUE(received["data"].toString().contains("Value: secure")) << received["data"].toString().toStdString();
    // Without the trusted certificate the library refuses the server.
    QFile::remove(Path("SSLMAIL.crt"));
    Send(*mail);
    EXPECT_FALSE(server.Pending().contains('\n'));
}

TEST_F(EmailTest, TlsWithoutTheMailLibrarySaysSoAtEachEdge)
{
    std::vector<TModalRequest> asked;
    TModalHook hook([&](const TModalRequest& request) {
        asked.push_back(request);
        return TModalAnswer::Button(IDOK);
    });
    auto mail = Mailer(25);
    mail->Encryption = 1;
    Send(*mail);
    Send(*mail);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].Text, "DLL not load!");
    EXPECT_EQ(asked[0].Caption, "SSLMAIL.DLL");
    EXPECT_EQ(asked[0].Flags, MB_OK | MB_ICONWARNING);
}

// A port no connection can use (beyond 0..65535) is refused on the sheet as
// the network components' port rows refuse it, not taken for the send to
// fail on later; digits of other scripts are the port they show.
TEST_F(EmailTest, SheetTakesOnlyAPortAConnectionCanUse)
{
    const struct {
        const char* Typed;
        Integer Port;   // 25: refused
    } rows[] = {{"70000", 25}, {"65536", 25}, {"-25", 25}, {"\u0665\u0668\u0667"_utf8, 587}, {"65535", 65535}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Typed);
        auto mail = Mailer(25);
        std::vector<TModalRequest> asked;
        TModalHook hook([&](const TModalRequest& request) {
            asked.push_back(request);
            return TModalAnswer::Button(IDOK);
        });
        EXPECT_EQ(Edit(*mail, true,
                       [&](TDefault_Dlg& dlg) {
                           for (QLineEdit* edit : dlg.Props->findChildren<QLineEdit*>())
                               if (edit->text() == "25")
                                   edit->setText(QString::fromUtf8(row.Typed));
                       }),
                  1);
        EXPECT_EQ(mail->Port, row.Port);
        EXPECT_EQ(asked.size(), row.Port == 25 ? 1u : 0u);
    }
}

TEST_F(EmailTest, SheetKeepsAPortThatIsNoNumberAndTakesEveryOtherField)
{
    auto mail = Mailer(25);
    mail->SetCaption("Mailer");
    mail->Recipients = {"old@example.org"};
    std::vector<TModalRequest> asked;
    TModalHook hook([&](const TModalRequest& request) {
        asked.push_back(request);
        return TModalAnswer::Button(IDOK);
    });
    const auto fill = [](const char* port) {
        return [port](TDefault_Dlg& dlg) {
            for (QLineEdit* edit : dlg.Props->findChildren<QLineEdit*>()) {
                if (edit->text() == "127.0.0.1")
                    edit->setText("mail.example.org");
                else if (edit->text() == "25")
                    edit->setText(port);
                else if (edit->text() == "Mailer")
                    edit->setText("Renamed");
                else if (edit->text() == "user")
                    edit->setText("login");
            }
            for (QPlainTextEdit* memo : dlg.Props->findChildren<QPlainTextEdit*>()) {
                if (memo->toPlainText() == "old@example.org")
                    memo->setPlainText("new@example.org");
                else if (memo->toPlainText() == "Value: $P1")
                    memo->setPlainText("Level: $P1");
            }
            if (auto* spin = dlg.Props->findChild<TUCLSpinEdit*>())
                spin->SetValue(2);
        };
    };
    EXPECT_EQ(Edit(*mail, true, fill("25x")), 1);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].Text, "'25x' ist kein gültiger Integerwert"_ansi);
    EXPECT_EQ(asked[0].Flags, MB_OK | MB_ICONERROR);
    EXPECT_EQ(mail->Port, 25);
    EXPECT_EQ(mail->Host, "mail.example.org");
    EXPECT_EQ(mail->User, "login");
    EXPECT_EQ(mail->Recipients, std::vector<AnsiString>{"new@example.org"});
    EXPECT_EQ(mail->TextLines, std::vector<AnsiString>{"Level: $P1"});
    EXPECT_EQ(mail->InputCount, 5);
    EXPECT_EQ(mail->GetCaption(), "Renamed");
    EXPECT_EQ(RowCaptions.value(0), "Eingänge"_utf8);
    EXPECT_TRUE(RowCaptions.contains("Port"));
    EXPECT_TRUE(RowCaptions.contains("Verschlüsselung"_utf8));
    Edit(*mail, true, fill(" 587 "));
    EXPECT_EQ(mail->Port, 587);
    EXPECT_EQ(asked.size(), 1u);
}

// The sender's row is a link row: an e-mail address shows its "..." button
// (which writes a mail to it) as soon as it is typed, and again whenever the
// sheet opens with it, a sheet after a refused port included.
TEST_F(EmailTest, SenderAddressShowsItsLinkButtonOnceItIsAnAddress)
{
    auto mail = Mailer(25);
    mail->SenderAddress = "";
    TModalHook hook([](const TModalRequest&) { return TModalAnswer::Button(IDOK); });
    const auto senderRow = [](TDefault_Dlg& dlg) -> TEditPropEditor& {
        for (const auto& row : dlg.Props->Rows)
            if (row->Editor->NameLabel->text() == "Email address")
                return dynamic_cast<TEditPropEditor&>(*row->Editor);
        throw std::runtime_error("no sender row");
    };
    std::vector<bool> shown;
    Edit(*mail, true, [&](TDefault_Dlg& dlg) {
        TEditPropEditor& row = senderRow(dlg);
        shown.push_back(row.ChangeBtn->isVisibleTo(&dlg));
        row.Edit->setText("info@firma.example");
        shown.push_back(row.ChangeBtn->isVisibleTo(&dlg));
        for (QLineEdit* edit : dlg.Props->findChildren<QLineEdit*>())
            if (edit->text() == "25")
                edit->setText("x");   // refused
    });
    EXPECT_EQ(mail->SenderAddress, "info@firma.example");
    Edit(*mail, false, [&](TDefault_Dlg& dlg) { shown.push_back(senderRow(dlg).ChangeBtn->isVisibleTo(&dlg)); });
    EXPECT_EQ(shown, (std::vector<bool>{false, true, true}));
}

TEST_F(EmailTest, RecordReadsTheListsByFileVersion)
{
    auto mail = Mailer(2525, 2);
    mail->Recipients = {"r@example.org"};
    mail->Attachments = {"a.txt"};
    mail->Encryption = 1;
    const auto record = Record(*mail);
    auto copy = ReadBack<TBTEmailSenden>(record, "TBTEmailSenden");
    EXPECT_EQ(copy->Port, 2525);
    EXPECT_EQ(copy->InputCount, 5);
    EXPECT_EQ(copy->TextLines, mail->TextLines);
    EXPECT_EQ(copy->Recipients, mail->Recipients);
    EXPECT_EQ(copy->Encryption, 1);
    // A version 41 file ends after the attachments.
    auto old = Mailer(25);
    old->Recipients.clear();
    auto bytes = Record(*old);
    const std::vector<Byte> tail = {2, 0, 2, 0};   // empty recipients, encryption 0: vaInt8 0 twice
    ASSERT_TRUE(std::equal(tail.begin(), tail.end(), bytes.end() - 4));
    bytes.resize(bytes.size() - 4);
    auto read = ReadBack<TBTEmailSenden>(bytes, "TBTEmailSenden", 41);
    EXPECT_TRUE(read->Recipients.empty());
    EXPECT_EQ(read->Encryption, 0);
}

// Mails handed over just before the component ends ("send the alarm, then
// stop"): its end waits until the server has them.
TEST_F(EmailTest, MailsHandedOverGoOutBeforeTheComponentEnds)
{
    TSmtpServer server({"plain"});
    ASSERT_GT(server.Port, 0);
    auto mail = Mailer(server.Port);
    mail->Recipients = {"alarm@example.org"};
    FeedText(*mail, 2, "first");
    Send(*mail);
    FeedText(*mail, 2, "second");
    Send(*mail);
    mail.reset();
    for (const char* subject : {"first", "second"}) {
        const QJsonObject received = server.Next();
        EXPECT_TRUE(received["data"].toString().contains(QString("Subject: ") + subject + "\r\n")) << subject;
    }
}

// No wait of the client is shorter than SMTP gives a server (RFC 5321,
// 4.5.3.2), and nothing caps the whole transfer.
TEST(SmtpTimeouts, NoWaitIsShorterThanSmtpGivesTheServer)
{
    const TSmtpSettings settings;
    const struct {
        const char* Stage;
        long Seconds;
        long TSmtpSettings::*Limit;
    } stages[] = {{"greeting", 5 * 60, &TSmtpSettings::ConnectTimeoutSeconds},
                  {"MAIL", 5 * 60, &TSmtpSettings::ReplyTimeoutSeconds},
                  {"RCPT", 5 * 60, &TSmtpSettings::ReplyTimeoutSeconds},
                  {"DATA", 2 * 60, &TSmtpSettings::ReplyTimeoutSeconds},
                  {"data block", 3 * 60, &TSmtpSettings::StallSeconds},
                  {"end of data", 10 * 60, &TSmtpSettings::ReplyTimeoutSeconds}};
    for (const auto& stage : stages)
        EXPECT_GE(settings.*stage.Limit, stage.Seconds) << stage.Stage;
}

// A server that pauses before its greeting, before it takes the data and
// before it accepts them, each pause within the client's bounds (here made
// short), the transfer as a whole longer than any of them: the mail goes out.
TEST(SmtpTimeouts, ASlowServerWithinEachBoundGetsTheMail)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    static constexpr int PauseMs = 1200;
    bool accepted = false;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        QTcpSocket* peer = server.nextPendingConnection();
        auto inData = std::make_shared<bool>(false);
        QTimer::singleShot(PauseMs, peer, [peer] { peer->write("220 slow\r\n"); });
        QObject::connect(peer, &QTcpSocket::readyRead, peer, [&accepted, peer, inData] {
            while (peer->canReadLine()) {
                const QByteArray line = peer->readLine();
                if (*inData) {
                    if (line == ".\r\n") {
                        *inData = false;
                        QTimer::singleShot(PauseMs, peer, [&accepted, peer] {
                            accepted = true;
                            peer->write("250 queued\r\n");
                        });
                    }
                    continue;
                }
                const QByteArray verb = line.left(4).toUpper();
                if (verb == "DATA") {
                    *inData = true;
                    QTimer::singleShot(PauseMs, peer, [peer] { peer->write("354 go on\r\n"); });
                } else {
                    peer->write(verb == "QUIT" ? "221 bye\r\n" : "250 ok\r\n");
                }
            }
        });
    });
    const TSmtpSettings settings{.Host = "127.0.0.1",
                                 .Port = server.serverPort(),
                                 .ConnectTimeoutSeconds = 2,
                                 .ReplyTimeoutSeconds = 2,
                                 .StallSeconds = 2};
    std::string error = "not sent";
    std::atomic<bool> finished{false};
    std::thread sender([&] {
        error = SendSmtpMail(settings, {.From = "a@example.org", .To = {"b@example.org"}, .Lines = {"slow"}});
        finished = true;
    });
    QElapsedTimer waited;
    waited.start();
    while (!finished && waited.elapsed() < 30000)
        QTest::qWait(20);
    sender.join();
    EXPECT_EQ(error, "");
    EXPECT_TRUE(accepted);
}

// A message that fails, over SMTP or through the TLS library, is told once
// per run, after a step, under the component's caption with the server and
// the reason; the next start arms the report again.
TEST_F(EmailTest, AFailedMailIsToldOncePerRun)
{
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZK_SSLMAIL_LIBRARY), Path("libSSLMAIL.so")));
    for (const Integer encryption : {0, 1}) {
        SCOPED_TRACE(encryption == 1 ? "TLS" : "SMTP");
        const TReservedPort closed;   // nothing listens: the connection is refused
        ASSERT_TRUE(closed.Bound());
        const int port = closed.Port();
        auto mail = Mailer(port);
        mail->Encryption = encryption;
        mail->Recipients = {"b@example.org"};
        std::vector<TModalRequest> asked;
        TModalHook hook([&](const TModalRequest& request) {
            asked.push_back(request);
            return TModalAnswer::Button(IDOK);
        });
        int sent = 0;
        const auto sendAndWait = [&] {
            Send(*mail);
            ++sent;
            QElapsedTimer waited;
            waited.start();
            while (mail->Worker.Finished() < sent && waited.elapsed() < 30000)
                QTest::qWait(10);
            Step(*mail, {{0, 0.0L}});
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
        };
        const struct {
            const char* Name;
            bool Start;
            std::size_t Boxes;
        } rows[] = {{"first failure", true, 1}, {"second in the same run", false, 1}, {"next run", true, 2}};
        for (const auto& row : rows) {
            if (row.Start)
                mail->ResetForStart();
            sendAndWait();
            ASSERT_EQ(asked.size(), row.Boxes) << row.Name;
        }
        const TModalRequest& box = asked.back();
        EXPECT_EQ(box.Text, "Die E-Mail konnte nicht gesendet werden.");
        EXPECT_EQ(box.Caption, mail->GetCaption());
        EXPECT_EQ(box.Flags, Cardinal(MB_OK | MB_ICONWARNING));
        EXPECT_EQ(box.Details.rfind("127.0.0.1:" + std::to_string(port) + ": ", 0), 0u) << box.Details;
        EXPECT_GT(box.Details.size(), ("127.0.0.1:" + std::to_string(port) + ": ").size()) << box.Details;
    }
}

// A server that takes the connection and never answers: the step goes on at
// once, the transfer ends by its time-out, and the component's end waits no
// longer than its bound, then cancels the transfer.
TEST_F(EmailTest, SilentServerHoldsNeitherTheStepNorTheEnd)
{
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    std::vector<QTcpSocket*> taken;
    QObject::connect(&silent, &QTcpServer::newConnection, [&] { taken.push_back(silent.nextPendingConnection()); });
    TSmtpSettings settings{.Host = "127.0.0.1", .Port = silent.serverPort(), .ConnectTimeoutSeconds = 1};
    std::string error;
    std::atomic<bool> finished{false};
    std::thread sender([&] {
        error = SendSmtpMail(settings, {.From = "a@example.org", .To = {"b@example.org"}});
        finished = true;
    });
    QElapsedTimer waited;
    waited.start();
    while (!finished && waited.elapsed() < 30000)
        QTest::qWait(20);
    sender.join();
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(taken.empty());

    auto mail = Mailer(silent.serverPort());
    mail->Recipients = {"b@example.org"};
    Send(*mail);
    Send(*mail);
    while (taken.size() < 2 && waited.elapsed() < 60000)
        QTest::qWait(20);
    EXPECT_EQ(mail->Worker.Finished(), 0);
    mail->Worker.EndWait = std::chrono::milliseconds(200);
    mail.reset();   // waits its bound, cancels the transfer and joins the worker
}

} // namespace
