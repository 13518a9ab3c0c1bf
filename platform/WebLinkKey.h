// How the web-server add-on proves to a program that it is the add-on this
// user started, not whatever took its port on 127.0.0.1 first, and how a
// program proves the same to the add-on: at its start the add-on writes a
// fresh random key into the user's private runtime folder (a file only this
// user may read), named by its link port. A program that connects sends a
// random challenge as its first line; the add-on's first line back is the
// challenge's HMAC-SHA256 under the key, in hexadecimal, its second a
// challenge of its own, which the program answers with its proof. Neither
// side takes anything the other says before its proof.
#pragma once

#include <QByteArray>
#include <QString>

// The key file of the add-on on the link port.
QString WebLinkKeyPath(int port);
// Writes a fresh key for the port (mode 0600, written beside and renamed);
// the key, or empty with errno set when it cannot be written.
QByteArray WriteWebLinkKey(int port);
// The key of the port; empty when there is none, or the file is not this
// user's own regular file that only this user may read.
QByteArray ReadWebLinkKey(int port);
// A fresh random challenge (hexadecimal).
QByteArray WebLinkChallenge();
// The add-on's proof of a challenge under a key (hexadecimal); empty for an
// empty key.
QByteArray WebLinkProof(const QByteArray& key, const QByteArray& challenge);
// The program's proof: made under the same key from another text, so that
// neither side's proof ever answers the other side's challenge.
QByteArray WebLinkProgramProof(const QByteArray& key, const QByteArray& challenge);
