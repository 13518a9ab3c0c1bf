/*
 * Sends an e-mail from a circuit when the first input falls. Calculate first tells of a failure
 * left by an earlier job, then SendMail picks one of two transports by Encryption. Both collect
 * the account, the texts and the current input values in the step and hand them to Worker as a
 * job, so later changes in the sheet or at the pins do not reach a mail already queued. A job
 * leaves its error in Failure, where a later step finds it. The settings change in the sheet on OK
 * and are stored as one fixed sequence of fields.
 */
#include "components/system/BT_Email_Senden.h"

#include "components/system/SslMailParams.h"
#include "dialogs/DLG_Default.h"
#include "dialogs/PropEditors.h"
#include "dialogs/Props.h"
#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "platform/Dialogs.h"
#include "platform/FileHeader.h"
#include "platform/NumberText.h"
#include "platform/Paths.h"
#include "platform/SmtpMail.h"
#include "platform/Stream.h"
#include "platform/VendorLibraries.h"

#include <QLineEdit>

#include <array>
#include <memory>
#include <string>

namespace {

// Input 0 triggers the mail, 1 holds further recipients and 2 the subject; the text inputs follow
// from FirstTextInput. Min and Max count the fixed inputs too, so at least one text input remains.
const TComponentRow EmailRowTable[] = {
    {.Class = RowClass<TBTEmailSenden>("TBTEmailSenden"),
     .TypeName = {"@mail", "@mail", "@mail"},
     .Designator = "@mail",
     .HelpContext = 18567,
     .HasDialog = true,
     .Inputs = {.Count = 4,
                .Min = TBTEmailSenden::FirstTextInput + 1,
                .Max = TBTEmailSenden::FirstTextInput + TBTEmailSenden::MaxTextInputs,
                .Names = "|SND,$TO,$SUB"},
     .Outputs = {.Count = 0}},
};

// Cuts blanks and control characters such as tabs and line ends from both ends; a text of nothing
// else becomes empty. The cast to unsigned keeps letters above 127, which a signed char would make
// negative and so smaller than a blank.
AnsiString Trimmed(const AnsiString& text)
{
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && static_cast<unsigned char>(text[first]) <= ' ')
        ++first;
    while (last > first && static_cast<unsigned char>(text[last - 1]) <= ' ')
        --last;
    return text.substr(first, last - first);
}

// The search goes on behind the inserted text, so a replacement that itself contains what is
// sought is not replaced again and cannot loop forever. The text sought must not be empty, as it
// would be found at every place.
void ReplaceAll(AnsiString& text, const AnsiString& what, const AnsiString& with)
{
    for (std::size_t at = text.find(what); at != AnsiString::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

void WriteList(TWriter& writer, const std::vector<AnsiString>& list)
{
    writer.WriteInteger(Integer(list.size()));
    for (const AnsiString& item : list)
        writer.WriteString(item);
}

// Counterpart of WriteList: the count, then that many strings. A negative count is refused as a
// read error; zero gives an empty list.
std::vector<AnsiString> ReadList(TReader& reader)
{
    const Integer count = reader.ReadInteger();
    if (count < 0)
        throw EReadError(SInvalidPropertyValue);
    std::vector<AnsiString> list;
    for (Integer i = 0; i < count; ++i)
        list.push_back(reader.ReadString());
    return list;
}

// A typed port, as every number field reads it, within what a connection
// can use: the send would only fail later on a port beyond it.
bool ParsePort(const AnsiString& text, Integer& value)
{
    // The value is written only on success, so the caller's number survives a text such as
    // "70000", which is above the range.
    const auto number = ReadTypedWhole(text, 0, 65535);
    if (number)
        value = static_cast<Integer>(*number);
    return number.has_value();
}

// The text inputs after the fixed ones. The rows after it are the account's
// texts and lists, taken on OK only.
const TSettingField EmailSettings[] = {
    {.Caption = "Eingänge"_ansi, .Pins = &TComponentRow::Inputs, .Offset = TBTEmailSenden::FirstTextInput,
     .WhileRunning = true},
};

} // namespace

std::span<const TSettingField> TBTEmailSenden::Settings()
{
    return EmailSettings;
}

TBTEmailSenden::TBTEmailSenden(const TComponentRow& row)
    : TAnalogBT(row), Worker(std::chrono::seconds(EndWaitSeconds))
{
}

// The number in the name is the one MessageLines looks for: the input at FirstTextInput is "$P1",
// the next "$P2".
void TBTEmailSenden::InputsCreated()
{
    for (Integer i = FirstTextInput; i < InputCount; ++i)
        Inputs[i].Name = "$P" + std::to_string(i - FirstTextInput + 1);
}

std::vector<AnsiString> TBTEmailSenden::MessageLines() const
{
    std::vector<AnsiString> lines = TextLines;
    // The highest number goes first, or "$P12" would be read as "$P1" followed by a 2. It also
    // means that a "$P1" inside the text of input "$P2" is still replaced, but not the other way
    // round.
    for (AnsiString& line : lines)
        for (Integer j = TextInputCount(); j >= 1; --j)
            ReplaceAll(line, "$P" + std::to_string(j), InputString(j + FirstTextInput - 1));
    return lines;
}

// Cuts at the semicolons: "a;b;" gives a and b, since the rest after the last semicolon is added
// only if it is not empty. An empty text gives an empty list.
std::vector<AnsiString> TBTEmailSenden::SplitAddresses(const AnsiString& text)
{
    std::vector<AnsiString> addresses;
    AnsiString rest = Trimmed(text);
    for (std::size_t at = rest.find(';'); at != AnsiString::npos; at = rest.find(';')) {
        addresses.push_back(rest.substr(0, at));
        rest.erase(0, at + 1);
    }
    if (!rest.empty())
        addresses.push_back(rest);
    return addresses;
}

// Paths are resolved and checked when the job is built. One without a file is left out, and the
// mail goes with the others.
std::vector<std::string> TBTEmailSenden::ExistingAttachments() const
{
    std::vector<std::string> files;
    for (const AnsiString& path : Attachments) {
        const AnsiString resolved = ResolvePath(path);
        if (FileExists(resolved))
            files.push_back(LocalFileName(resolved));
    }
    return files;
}

void TBTEmailSenden::ResetForStart()
{
    report_.Arm();
}

// Jobs only put their text into Failure; the message is shown from here, within a step.
// TakeChanged with failureSeen_ keeps a failure already taken from being shown again in each step.
void TBTEmailSenden::ReportFailure()
{
    AnsiString reason;
    if (!Failure.TakeChanged(reason, failureSeen_))
        return;
    report_.Show(ByLanguage<AnsiString>("Die E-Mail konnte nicht gesendet werden.", "The e-mail could not be sent.",
                                        "Impossible d'envoyer l'e-mail."),
                 GetCaption(), reason, MB_ICONWARNING);
}

void TBTEmailSenden::Calculate()
{
    // Has to stand before the level test, which returns early in the steps where the input does
    // not change.
    ReportFailure();
    const bool level = InputLogic(0);
    if (level == LastSendLevel)
        return;
    LastSendLevel = level;
    if (!level)
        SendMail();
}

// Encryption is the sheet's list entry: 1 is "TLS", 0 is "---". Any value but 1 takes the SMTP
// way.
void TBTEmailSenden::SendMail()
{
    if (Encryption == 1)
        SendTls();
    else
        SendSmtp();
}

void TBTEmailSenden::SendSmtp()
{
    TSmtpSettings settings;
    settings.Host = Host;
    settings.Port = Port;
    settings.User = User;
    settings.Password = Password;
    TSmtpMessage message;
    message.From = SenderAddress;
    message.FromName = GetCaption();
    // The stored list is a memo, so its lines are trimmed and blank ones skipped before the
    // addresses from the input pin are added.
    for (const AnsiString& line : Recipients)
        if (const AnsiString address = Trimmed(line); !address.empty())
            message.To.push_back(address);
    for (AnsiString& address : SplitAddresses(InputString(1)))
        message.To.push_back(std::move(address));
    message.Subject = InputString(2);
    message.Lines = MessageLines();
    message.Attachments = ExistingAttachments();
    // The job owns its settings and message, but uses this for PutFailure, so the component must
    // outlive it. The cancel flag goes to the transfer, which can give up early.
    Worker.Add([this, settings = std::move(settings), message = std::move(message)](const std::atomic<bool>& cancel) {
        PutFailure(settings.Host, settings.Port, SendSmtpMail(settings, message, &cancel), cancel);
    });
}

void TBTEmailSenden::SendTls()
{
    // Only the library beside the program, in any letter case.
    void* library = LoadLibraryFile(ProgramFolder() + SslMailLibraryName);
    auto* send = reinterpret_cast<TSendSSLMail*>(LibraryExport(library, "SendSSLMail"));
    if (!send) {
        // No job was queued, so the library is released here. Otherwise the job takes it over and
        // releases it after its call.
        FreeVendorLibrary(library);
        MessageBox("DLL not load!", SslMailLibraryName, MB_OK | MB_ICONWARNING);
        return;
    }
    // What the record points into, owned by the job until the call returned.
    struct TTexts {
        std::vector<AnsiString> Strings;
        std::vector<const char*> Pointers;
        TMailList List{};
        // Call once for each object, as Pointers is only appended to. The pointers are taken after
        // the move, when the strings are in their final place; copying or moving the object
        // afterwards could leave them pointing at the old one.
        void Fill(std::vector<AnsiString> strings)
        {
            Strings = std::move(strings);
            for (const AnsiString& text : Strings)
                Pointers.push_back(text.c_str());
            List = {Integer(Pointers.size()), Pointers.data()};
        }
    };
    struct TJobData {
        AnsiString Host, User, Password, Sender, Name, Subject;
        Integer Port = 0;
        TTexts Lines, Attachments, Recipients;
        std::array<char, 1024> Failure{};
    };
    // Shared rather than held by value, so that the addresses gathered by Fill stay valid even if
    // the job itself is copied or moved.
    auto data = std::make_shared<TJobData>();
    data->Host = Host;
    data->Port = Port;
    data->User = User;
    data->Password = Password;
    data->Sender = SenderAddress;
    data->Name = GetCaption();
    data->Subject = InputString(2);
    data->Lines.Fill(MessageLines());
    data->Attachments.Fill(ExistingAttachments());
    std::vector<AnsiString> recipients = Recipients;
    for (AnsiString& address : SplitAddresses(InputString(1)))
        recipients.push_back(std::move(address));
    data->Recipients.Fill(std::move(recipients));
    Worker.Add([this, data, library, send](const std::atomic<bool>& cancel) {
        // Lives only for the call and points into data. Failure starts as zeros, so a call that
        // writes nothing there leaves an empty text, which PutFailure takes as success.
        TMailParams params{.ClassPointer = nullptr,
                           .Host = data->Host.c_str(),
                           .Port = data->Port,
                           .User = data->User.c_str(),
                           .Password = data->Password.c_str(),
                           .Lines = &data->Lines.List,
                           .Attachments = &data->Attachments.List,
                           .SenderAddress = data->Sender.c_str(),
                           .SenderName = data->Name.c_str(),
                           .Recipients = &data->Recipients.List,
                           .Subject = data->Subject.c_str(),
                           .Flag = 1,
                           .Cancel = &cancel,
                           .Failure = data->Failure.data(),
                           .FailureSize = std::int32_t(data->Failure.size())};
        send(&params);
        // Only after the call, whose code lies in the library. The error text is in data and can
        // still be read afterwards.
        FreeVendorLibrary(library);
        PutFailure(data->Host, data->Port, data->Failure.data(), cancel);
    });
}

// Called at the end of a job. An empty error means success; otherwise the text names the server,
// as in "mail:25: refused".
void TBTEmailSenden::PutFailure(const AnsiString& host, Integer port, const std::string& error,
                                const std::atomic<bool>& cancel)
{
    // A transfer the component's end gave up is no failure to tell.
    if (!error.empty() && !cancel)
        Failure.Put(host + ":" + std::to_string(port) + ": " + error);
}

void TBTEmailSenden::Draw(TCanvas& canvas)
{
    TGrundBT::Draw(canvas);
    DrawCentredText(canvas, "@mail", 38, CentreX(), CentreY() - 24);
}

Integer TBTEmailSenden::EditProperties()
{
    TSettingsSheet sheet(*this);
    auto& props = sheet.Props();
    // The sheet works on copies, so leaving it without OK changes none of these fields. They are
    // taken over below only for result 1.
    AnsiString host = Host, portText = std::to_string(Port), user = User, password = Password,
               sender = SenderAddress;
    Integer encryption = Encryption;
    std::vector<AnsiString> recipients = Recipients, lines = TextLines, attachments = Attachments;
    TSettingRows rows(sheet, *this, Settings());
    props.AddCaption("SMTP");
    props.AddEdit("Server", host, 0, 220);
    props.AddEdit("Port", portText, 0, 64);
    props.AddCombo(Translate("Verschlüsselung"_ansi), encryption, {"---", "TLS"}, 64);
    props.AddCaption("ACCOUNT");
    props.AddEdit("Login name", user, 0, 220);
    QLineEdit* edit = props.AddEditEx("Password", password, 0, 220)->Edit;
    edit->setEchoMode(QLineEdit::Password);
    edit->setStyleSheet(QStringLiteral("lineedit-password-character: 164"));
    props.AddEdit("Email address", sender, 0, 220);
    props.AddCaption("MESSAGE");
    props.AddMemo(Translate("Empfänger"_ansi), recipients, 220, 50);
    props.AddMemo(Translate("Text"), lines, 220, 150);
    props.AddMemo("Attachments", attachments, 220, 50);
    const Integer result = sheet.Show();
    if (result != 1)
        return result;
    rows.Take();
    Host = host;
    User = user;
    Password = password;
    SenderAddress = sender;
    Encryption = encryption;
    Recipients = recipients;
    TextLines = lines;
    Attachments = attachments;
    // A port that is no number keeps the port; the rest of the sheet is taken.
    Integer port = 0;
    if (ParsePort(portText, port))
        Port = port;
    else
        MessageBox(ByLanguage<AnsiString>("'" + portText + "' ist kein gültiger Integerwert"_ansi,
                                          "'" + portText + "' is not a valid integer value",
                                          "'" + portText + "' n'est pas une valeur entière valide"_ansi),
                   "@mail", MB_OK | MB_ICONERROR);
    return result;
}

// The order is the file format and must match ReadData. A new field belongs at the end, read
// behind a version test as Recipients and Encryption are.
void TBTEmailSenden::WriteData(TStream& stream, TWriter& writer)
{
    TAnalogBT::WriteData(stream, writer);
    writer.WriteString(Host);
    writer.WriteInteger(Port);
    writer.WriteString(User);
    writer.WriteString(Password);
    writer.WriteString(SenderAddress);
    WriteList(writer, TextLines);
    WriteList(writer, Attachments);
    WriteList(writer, Recipients);
    writer.WriteInteger(Encryption);
}

void TBTEmailSenden::ReadData(TStream& stream, TReader& reader, Byte version)
{
    TAnalogBT::ReadData(stream, reader, version);
    Host = reader.ReadString();
    Port = reader.ReadInteger();
    User = reader.ReadString();
    Password = reader.ReadString();
    SenderAddress = reader.ReadString();
    TextLines = ReadList(reader);
    Attachments = ReadList(reader);
    // Older data lacks these two fields; reading them anyway would run into whatever follows. They
    // get an empty list and 0, the SMTP way, so nothing from before the read remains.
    Recipients = version >= fvRecipients ? ReadList(reader) : std::vector<AnsiString>();
    Encryption = version >= fvEncryption ? reader.ReadInteger() : 0;
}

TRowList EmailRows()
{
    return RowList(EmailRowTable);
}
