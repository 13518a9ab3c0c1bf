// Dynamic data exchange between programs on this desktop: a program's DDE
// server publishes named items under its service (the executable's name
// without extension) and a topic; a client conversation links to a service
// and topic, follows items by advise links and pokes texts into them. The
// conversations run over a local socket per service in the user's runtime
// folder; every message is a frame (see TDdeMessage). Main thread only:
// messages arrive through the event loop, between simulation steps.
#pragma once

#include "platform/DeviceBytes.h"
#include "platform/SysTypes.h"

#include <QObject>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QLocalServer;
class QLocalSocket;

// One message: a frame of a 4-byte little-endian length n and n bytes, the
// kind and then the item name and the text, each as a 4-byte little-endian
// length and its bytes (the topic travels as the name of a Connect). Name
// and text travel as single bytes (TDeviceBytes), a letter beyond them as
// '?'.
struct TDdeMessage {
    enum TKind : Byte { Connect = 1, Advise, Unadvise, Data, Poke };
    static constexpr std::size_t MaxFrame = 1 << 20;

    TKind Kind = Connect;
    AnsiString Name;
    AnsiString Text;

    TDeviceBytes Encode() const;
    enum TParse { Complete, Incomplete, Invalid };
    // The first frame of bytes; Complete also gives the bytes it took.
    // Invalid: a length beyond MaxFrame, an unknown kind or fields that do
    // not fill the frame exactly; the connection is then dropped.
    static TParse Parse(std::string_view bytes, TDdeMessage& message, std::size_t& consumed);
};

// The program's service name and where a service listens.
AnsiString DdeServiceName();
// Tests that run side by side serve under names of their own; "" goes back
// to the executable's name. Set before the first server conversation.
void SetDdeServiceName(const AnsiString& name);
// The service's socket in the user's runtime folder (platform/RuntimeFolder.h);
// empty without one. Server and client speak only to this user's peers.
QString DdeSocketPath(const AnsiString& service);

class TDdeServerConv;

// An item of the program's server: a text that advise links follow.
class TDdeServerItem {
public:
    explicit TDdeServerItem(const AnsiString& name);
    ~TDdeServerItem();
    TDdeServerItem(const TDdeServerItem&) = delete;
    TDdeServerItem& operator=(const TDdeServerItem&) = delete;

    const AnsiString& Name() const { return name_; }
    const AnsiString& Text() const { return text_; }
    // Informs the advise links.
    void SetText(const AnsiString& text);
    // One conversation at a time; nullptr detaches.
    void SetServerConv(TDdeServerConv* conv);

private:
    friend class TDdeServerConv;
    AnsiString name_;
    AnsiString text_ = "0";
    TDdeServerConv* conv_ = nullptr;
};

// The program's server for one topic. When another process already serves
// the program's service, this one does not listen (as a second server of
// one service is not asked); Listen takes the service over once that
// process has gone.
class TDdeServerConv : public QObject {
    Q_OBJECT
public:
    explicit TDdeServerConv(const AnsiString& topic, QObject* parent = nullptr);
    ~TDdeServerConv() override;

    const AnsiString& Topic() const { return topic_; }
    // Serves the service unless another process does; true while this one serves it.
    bool Listen();
    bool Listening() const;
    TDdeServerItem* FindItem(const AnsiString& name) const;
    void ItemChanged(const TDdeServerItem& item);

private:
    friend class TDdeServerItem;
    void Attach(TDdeServerItem* item);
    void Detach(TDdeServerItem* item);
    struct TConnection {
        QLocalSocket* Socket = nullptr;
        TDeviceBytes Received;   // the peer's frames, not yet parsed
        bool Connected = false;          // its Connect named our topic
        std::vector<AnsiString> Advised; // upper-case item names
    };
    void Accept();
    void Receive(TConnection& connection);
    void Handle(TConnection& connection, const TDdeMessage& message);
    void Drop(QLocalSocket* socket);

    AnsiString topic_;
    QLocalServer* server_ = nullptr;
    std::map<AnsiString, TDdeServerItem*> items_;   // by upper-case name
    std::vector<std::unique_ptr<TConnection>> connections_;
};

class TDdeClientConv;

// An item a client follows: its text is the server's, updated by the
// advise link while the conversation is linked.
class TDdeClientItem {
public:
    TDdeClientItem() = default;
    ~TDdeClientItem();
    TDdeClientItem(const TDdeClientItem&) = delete;
    TDdeClientItem& operator=(const TDdeClientItem&) = delete;

    const AnsiString& ItemName() const { return name_; }
    // Starts the advise link of the name (and ends the old one).
    void SetItemName(const AnsiString& name);
    const AnsiString& Text() const { return text_; }
    void SetConv(TDdeClientConv* conv);
    TDdeClientConv* Conv() const { return conv_; }

private:
    friend class TDdeClientConv;
    AnsiString name_;
    AnsiString text_;
    TDdeClientConv* conv_ = nullptr;
};

class TDdeClientConv : public QObject {
    Q_OBJECT
public:
    explicit TDdeClientConv(QObject* parent = nullptr);
    ~TDdeClientConv() override;

    // Opens the link to a service and topic; false when no program serves
    // the service. A server that does not have the topic closes the link.
    bool SetLink(const AnsiString& service, const AnsiString& topic);
    void CloseLink();
    bool Linked() const;
    // Writes the text into the partner's item; false while unlinked.
    bool PokeData(const AnsiString& item, const AnsiString& text);
    // The partner closed the conversation.
    std::function<void()> OnClose;

private:
    friend class TDdeClientItem;
    void Attach(TDdeClientItem* item);
    void Detach(TDdeClientItem* item);
    void Send(const TDdeMessage& message);
    void Receive();
    void Closed();

    QLocalSocket* socket_ = nullptr;
    TDeviceBytes received_;
    std::vector<TDdeClientItem*> items_;
};
